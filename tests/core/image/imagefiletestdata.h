// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared pieces of the image file tests: disk-like data, drive descriptions, and
// whole writes and reads through CImageFile alone, following the callers' rules
// for block lengths.

#include "core/image/imagefile.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Sectors of mixed texture (zeros, runs, noise, text), a function of the seed.
Bytes DiskData(std::uint64_t sectors, std::uint32_t bytesPerSector, unsigned seed = 1);

// A removable disk of `sectors` 512-byte sectors with one FAT32 partition.
DriveInfo TestDrive(std::uint64_t sectors, std::uint32_t bufferSize);
PartitionList TestPartitions(std::uint64_t sectors);

// Writes `data` as the image's data region, block by block, and finishes the
// file. Returns 0 or the first failing call's result (the text is in the object).
int WriteImage(CImageFile& image, const std::string& path, const DriveInfo& drive,
               const PartitionList& partitions, const Bytes& data, std::int32_t method = 1);

// Opens, reads the facts and reads the data region as a caller does (while the
// byte counter is below the sectors to process). Returns 0 or the first failing
// call's result; `data` holds what was delivered before.
int ReadImage(CImageFile& image, const std::string& path, Bytes& data);

// bytes[start, end).
Bytes Slice(const Bytes& bytes, std::uint64_t start, std::uint64_t end);
// A message format with its %s filled with `path`.
std::string Message(const char* format, const std::string& path);
// Runs a program and returns what it printed.
std::string RunAndCapture(const std::string& path);

// The CRC-32 of the data by zlib, a judge independent of the code under test.
std::uint32_t ZlibCrc(const Bytes& data);

// The stand-in stub executable built with the tests, and a stand-in for the main
// program made of `prefix` bytes and that stub. Returns the program's path.
Bytes StandInStub();
std::string MakeStandInProgram(const std::string& dir, std::size_t prefix = 4000);
