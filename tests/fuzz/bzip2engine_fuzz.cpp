// SPDX-License-Identifier: GPL-3.0-or-later
// The parallel bzip2 engine's reading side: one block decoded from memory, and
// whole streams read from a file through the parallel reader, judged against
// libbz2, the format's reference decoder.
#include "fuzzsupport.h"

#include "core/bzip2/blockdecoder.h"
#include "core/bzip2/format.h"
#include "core/bzip2/parallelreader.h"
#include "platform/file.h"

#include <algorithm>
#include <bzlib.h>
#include <vector>

namespace {

// The most either decoder delivers from one input.
constexpr std::size_t kMaxOutput = 4u << 20;

struct Outcome {
    std::vector<std::uint8_t> bytes;
    bool complete = false; // the end-of-stream marker was reached with every CRC right
};

// libbz2 on the same bytes: what it delivers before it stops, and whether it
// reached the end of the stream.
Outcome ReferenceDecode(fuzz::Input stream) {
    Outcome outcome;
    bz_stream bz{};
    FUZZ_CHECK(BZ2_bzDecompressInit(&bz, 0, 0) == BZ_OK);
    bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(stream.data()));
    bz.avail_in = static_cast<unsigned>(stream.size());
    std::vector<char> buffer(64u << 10);
    for (;;) {
        bz.next_out = buffer.data();
        bz.avail_out = static_cast<unsigned>(buffer.size());
        const int r = BZ2_bzDecompress(&bz);
        outcome.bytes.insert(outcome.bytes.end(), buffer.data(), bz.next_out);
        if (r == BZ_STREAM_END) {
            outcome.complete = true;
            break;
        }
        if (r != BZ_OK || (bz.avail_in == 0 && bz.avail_out != 0) || outcome.bytes.size() >= kMaxOutput) {
            break;
        }
    }
    BZ2_bzDecompressEnd(&bz);
    return outcome;
}

} // namespace

// One block from its magic on. The first byte gives the stream's level (the
// block size limit); the rest starts with the block magic.
DRAVELON_FUZZ_TARGET(bzip2_block) {
    fuzz::Input input(data, size);
    const auto level = static_cast<std::uint32_t>(fuzz::TakeLe(input, 1) % 9 + 1);
    bzip2::BlockDecoder decoder;
    bzip2::DecodedBlock block;
    const bzip2::BlockStatus status = decoder.Decode(input.data(), input.size(), 0, level * 100000u, block);
    if (status == bzip2::BlockStatus::Ok) {
        FUZZ_CHECK(block.endBit <= input.size() * 8);
        FUZZ_CHECK(block.rle1.size() <= level * 100000u);
    }
    return 0;
}

// A whole stream in a file, read through the parallel reader in requests of
// 64 KiB as the image file object reads its data region. Whatever it delivers
// must be what libbz2 delivers, and it may only report a whole stream when
// libbz2 reads a whole stream with the same bytes.
DRAVELON_FUZZ_TARGET(bzip2_parallel) {
    const std::string path = fuzz::WriteScratchFile("stream.bz2", {data, size});
    platform::File file;
    FUZZ_CHECK(file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
    bzip2::ParallelReader reader(
        [&file](std::uint8_t* buffer, std::size_t capacity) -> std::ptrdiff_t {
            return static_cast<std::ptrdiff_t>(file.Read(buffer, std::min<std::size_t>(capacity, 32u << 10)));
        },
        {2, 2});
    Outcome parallel;
    std::vector<std::uint8_t> buffer(64u << 10);
    int result = 0;
    while (parallel.bytes.size() < kMaxOutput) {
        std::size_t got = 0;
        result = reader.Read(buffer.data(), buffer.size(), &got);
        FUZZ_CHECK(got <= buffer.size());
        // A failing request may still hand over the blocks checked before it.
        parallel.bytes.insert(parallel.bytes.end(), buffer.begin(),
                              buffer.begin() + static_cast<std::ptrdiff_t>(got));
        if (result != bzip2::ParallelReader::kOk) {
            FUZZ_CHECK(!reader.ErrorDetail().empty() && !reader.Finished());
            break;
        }
        if (got < buffer.size()) {
            FUZZ_CHECK(reader.Finished());
            parallel.complete = true;
            break;
        }
    }

    const Outcome reference = ReferenceDecode({data, size});
    const std::size_t common = std::min(parallel.bytes.size(), reference.bytes.size());
    FUZZ_CHECK(std::equal(parallel.bytes.begin(),
                          parallel.bytes.begin() + static_cast<std::ptrdiff_t>(common),
                          reference.bytes.begin()));
    if (parallel.complete) {
        FUZZ_CHECK(reference.complete && reference.bytes == parallel.bytes);
    }
    if (reference.complete && parallel.bytes.size() < kMaxOutput) {
        // Randomised blocks of very old writers, over-full Huffman codes (both
        // handed to the library by the codec) and a full memory are the only
        // excuses for not reading what the reference reads.
        FUZZ_CHECK(parallel.complete || result == bzip2::ParallelReader::kUnsupported ||
                   result == bzip2::ParallelReader::kOutOfMemory);
    }
    return 0;
}
