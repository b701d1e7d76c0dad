// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Helpers of the bzip2 engine tests: inputs, our writer and reader driven in
// chosen piece sizes, and the independent judges (libbz2 single-threaded and the
// bzip2 tool).
using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t n, std::uint64_t seed);
// Random bytes without four equal bytes in a row: the first stage leaves them as
// they are, so n of them fill exactly n bytes of a block.
Bytes NoRunBytes(std::size_t n, std::uint64_t seed);
Bytes TextBytes(std::size_t n, std::uint64_t seed);
Bytes Periodic(const std::string& pattern, std::size_t n);

// Writes `input` through ParallelWriter in pieces of `piece` bytes.
Bytes CompressParallel(const Bytes& input, unsigned threads, std::size_t piece = 1 << 20);

struct ReadOutcome {
    int result = 0;        // the failing Read's code, or 0
    bool finished = false; // the reader reported the verified end
    Bytes output;
};
// Reads `stream` through ParallelReader; the source hands out `sourcePiece`
// bytes a call, Read asks for `capacity` bytes a call, until a short read or a
// failure.
ReadOutcome DecompressParallel(const Bytes& stream, unsigned threads, std::size_t sourcePiece = 1 << 20,
                               std::size_t capacity = 1 << 20);

// libbz2, single-threaded: decodes one whole stream; false on any error.
bool LibbzDecompress(const Bytes& stream, Bytes& output);
Bytes LibbzCompress(const Bytes& input, int level);

// The bzip2 tool on files in `dir`: decompresses, or compresses with `command`
// (a compressor writing to standard output).
bool ToolDecompress(const std::string& dir, const Bytes& stream, Bytes& output);
Bytes ToolCompress(const std::string& dir, const Bytes& input, const std::string& command = "bzip2 -9c");
// The number of blocks `bzip2 -tvv` lists for the stream; -1 when it fails.
int ToolBlockCount(const std::string& dir, const Bytes& stream);
