// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An image file put together byte by byte from the tables of the file format,
// without any of the program's own code: the data region plain, run-length
// encoded by the small encoder here, or compressed by the bzip2 program; the
// DRIVEINFO, PARTITIONINFO and FILEINFO sections written out as text; the CRC-32
// from zlib; the 164-byte trailer. A file the program reads correctly is then
// judged by the format, not by the program's own writer.
struct HandBuiltImage {
    enum class Data { Plain, Rle, Bzip2 };
    struct Partition {
        std::uint64_t startSector;
        std::uint64_t sectors;
        std::uint8_t type;
        std::uint8_t boot; // 0 or 128
    };

    std::vector<std::uint8_t> sectors; // the disk, 512-byte sectors
    Data data = Data::Plain;
    // COMPRESSIONALGORITHM of a compressed file: by default the name of its
    // data's encoding; any other text may be written.
    std::string algorithm;
    std::uint64_t sectorsUsed = 0;
    std::uint32_t blockSize = 65536;
    std::string description = "put together by hand";
    std::vector<Partition> partitions;

    // Writes the file; false with `problem` set when that fails. Sets dataEnd.
    bool Write(const std::string& path, std::string& problem);

    // Where the data region ends in the file written last (it starts at 0).
    std::uint64_t dataEnd = 0;
};

// The run-length encoding of one block, as the format defines it.
std::vector<std::uint8_t> RunLengthEncoded(const std::uint8_t* block, std::size_t size);
