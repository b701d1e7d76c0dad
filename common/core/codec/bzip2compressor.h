// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// What CBZip2 compresses with: a writer of one standard bzip2 stream that hands
// the stream's bytes, in order, to a sink on the caller's thread.
//
// Two exist. The library's single-threaded compressor lives here, in the shared
// library, and is the default. The block-parallel one lives in the library
// dravelon_bzip2_writer (it needs libdivsufsort, which is only available as a
// shared library): the main program links that library and installs it at
// start-up with InstallParallelBzip2Compressor(); the stub, which never writes
// compressed image files, links neither it nor libdivsufsort. Both write
// streams that every bzip2 decoder reads; only the speed differs.
class Bzip2Compressor {
public:
    // Takes the next bytes of the stream; false when it could not (the sink
    // keeps its own reason, errno for a file).
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t length)>;

    enum Result {
        kOk = 0,
        kSinkFailed = -1,  // the sink refused bytes
        kFailed = -2,      // the compressor failed, or was used after a failure or Finish
        kOutOfMemory = -3, // memory or threads could not be had
    };

    virtual ~Bzip2Compressor() = default;
    // Compresses `length` bytes; their compressed form may reach the sink later.
    virtual int Write(const void* data, std::size_t length) = 0;
    // Compresses what is left and ends the stream; all of it reaches the sink
    // before Finish returns. Destroying a compressor without Finish abandons the
    // stream.
    virtual int Finish() = 0;
};

// Makes a compressor for `level` (1 to 9: blocks of level * 100 000 bytes);
// nullptr when the level is out of range or the compressor cannot be set up.
using Bzip2CompressorFactory = std::unique_ptr<Bzip2Compressor> (*)(int level, Bzip2Compressor::Sink sink);

// The bzip2 library's own compressor, on the caller's thread.
std::unique_ptr<Bzip2Compressor> MakeLibraryBzip2Compressor(int level, Bzip2Compressor::Sink sink);

// The factory CBZip2 uses from now on; nullptr restores the library's. Meant to
// be called once at start-up, before any codec writes.
void SetBzip2CompressorFactory(Bzip2CompressorFactory factory);
Bzip2CompressorFactory CurrentBzip2CompressorFactory();
