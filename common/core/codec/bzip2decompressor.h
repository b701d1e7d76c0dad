// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// What CBZip2 reads with: a reader of one standard bzip2 stream that pulls the
// compressed bytes from a source and delivers the decoded bytes in order. It
// stops after the stream's end and never delivers bytes past a failure it has
// seen.
//
// Two exist, as for writing (bzip2compressor.h). The library's decoder, on the
// caller's thread, lives here and is the default. The block-parallel one lives
// in the bzip2 engine (core/bzip2/paralleldecompressor.h); it is part of the
// shared library, since both programs read compressed image files, and each
// program installs it at start-up with InstallParallelBzip2Decompressor().
class Bzip2Decompressor {
public:
    // Fills the buffer with the next compressed bytes; returns how many, 0 at the
    // end of the input, negative on failure.
    using Source = std::function<std::ptrdiff_t(std::uint8_t* buffer, std::size_t capacity)>;

    enum Result {
        kOk = 0,
        kSourceFailed = -1, // the source reported a failure
        kCorrupt = -2,      // the data are wrong (checksums, format)
        kTruncated = -3,    // the input ends before the end-of-stream marker
        kOutOfMemory = -4,
        kUnsupported = -5, // the stream holds what this reader leaves to the library's
                           // decoder (randomised blocks); nothing of the failing request
                           // was delivered
    };

    virtual ~Bzip2Decompressor() = default;
    // Delivers up to `capacity` bytes; fewer only at the end of the stream, after
    // every checksum has matched. A failure is final.
    virtual int Read(void* buffer, std::size_t capacity, std::size_t* delivered) = 0;
    // Once the end of the stream has been delivered: the bytes of input the
    // stream took, up to its last (padded) byte; nothing where the reader
    // cannot tell.
    virtual std::optional<std::uint64_t> StreamBytes() const { return std::nullopt; }
};

// Makes a reader of the stream `source` delivers, working on `threads` threads
// where it can (0: one per core); nullptr when it cannot be set up.
using Bzip2DecompressorFactory = std::unique_ptr<Bzip2Decompressor> (*)(Bzip2Decompressor::Source source,
                                                                        unsigned threads);

// The bzip2 library's own decoder, on the caller's thread; it reads every
// stream, so it never reports kUnsupported.
std::unique_ptr<Bzip2Decompressor> MakeLibraryBzip2Decompressor(Bzip2Decompressor::Source source,
                                                                unsigned threads);

// The factory CBZip2 reads with from now on; nullptr restores the library's.
// Meant to be called once at start-up, before any codec reads.
void SetBzip2DecompressorFactory(Bzip2DecompressorFactory factory);
Bzip2DecompressorFactory CurrentBzip2DecompressorFactory();
