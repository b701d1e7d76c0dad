// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/paralleldecompressor.h"

#include "core/bzip2/parallelreader.h"

#include <exception>

namespace {

// Blocks in flight per reading thread: enough to keep every core busy while the
// caller takes the oldest one.
constexpr unsigned kBlocksPerThread = 2;

// Adapts ParallelReader to the Bzip2Decompressor interface; `threads` goes to ParallelOptions
// unchanged, so 0 means one worker per hardware thread.
class ParallelDecompressor final : public Bzip2Decompressor {
public:
    ParallelDecompressor(Source source, unsigned threads)
        : m_reader(std::move(source), bzip2::ParallelOptions{threads, kBlocksPerThread}) {}

    int Read(void* buffer, std::size_t capacity, std::size_t* delivered) override {
        return Map(m_reader.Read(buffer, capacity, delivered));
    }

    // The byte count is only meaningful once the end-of-stream marker has been read and checked,
    // because before that m_expectedBit does not point at the marker; until then the answer is
    // "unknown".
    std::optional<std::uint64_t> StreamBytes() const override {
        if (!m_reader.Finished()) {
            return std::nullopt;
        }
        return m_reader.StreamBytes();
    }

private:
    // kNotBzip2 has no case of its own, so input without a bzip2 header falls into the default and
    // is reported as kCorrupt, as is any other unlisted code.
    static int Map(int result) {
        switch (result) {
        case bzip2::ParallelReader::kOk:
            return kOk;
        case bzip2::ParallelReader::kUnsupported:
            return kUnsupported;
        case bzip2::ParallelReader::kSourceFailed:
            return kSourceFailed;
        case bzip2::ParallelReader::kTruncated:
            return kTruncated;
        case bzip2::ParallelReader::kOutOfMemory:
            return kOutOfMemory;
        default:
            return kCorrupt;
        }
    }

    bzip2::ParallelReader m_reader;
};

} // namespace

// Constructing the reader starts its worker pool; a bad_alloc or a thread start failure (both
// derived from std::exception) turns into nullptr instead of escaping.
std::unique_ptr<Bzip2Decompressor> MakeParallelBzip2Decompressor(Bzip2Decompressor::Source source,
                                                                 unsigned threads) {
    try {
        return std::make_unique<ParallelDecompressor>(std::move(source), threads);
    } catch (const std::exception&) {
        // No memory or no threads to be had.
        return nullptr;
    }
}

// Registers the factory, so CBZip2 readers made after this call use MakeParallelBzip2Decompressor.
void InstallParallelBzip2Decompressor() {
    SetBzip2DecompressorFactory(&MakeParallelBzip2Decompressor);
}
