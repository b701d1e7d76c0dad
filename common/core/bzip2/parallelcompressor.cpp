// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/parallelcompressor.h"

#include "core/bzip2/parallelwriter.h"

#include <exception>

namespace {

// Blocks in flight per worker: one being compressed while the next waits.
constexpr unsigned kBlocksPerThread = 2;

// Adapts ParallelWriter to the Bzip2Compressor interface, with 0 threads (one per hardware thread)
// and two blocks in flight per worker.
class ParallelCompressor final : public Bzip2Compressor {
public:
    ParallelCompressor(int level, Sink sink)
        : m_writer(std::move(sink), bzip2::ParallelOptions{0, kBlocksPerThread}, level) {}

    int Write(const void* data, std::size_t length) override { return Map(m_writer.Write(data, length)); }
    int Finish() override { return Map(m_writer.Close()); }

private:
    // ParallelWriter codes are translated one to one where the interface has a match; any other
    // code, such as a block that failed to encode or a call after Close, becomes kFailed.
    static int Map(int result) {
        switch (result) {
        case bzip2::ParallelWriter::kOk:
            return kOk;
        case bzip2::ParallelWriter::kSinkFailed:
            return kSinkFailed;
        case bzip2::ParallelWriter::kOutOfMemory:
            return kOutOfMemory;
        default:
            return kFailed;
        }
    }

    bzip2::ParallelWriter m_writer;
};

} // namespace

// The range is checked here because ParallelWriter would clamp an out-of-range level instead of
// refusing it.
std::unique_ptr<Bzip2Compressor> MakeParallelBzip2Compressor(int level, Bzip2Compressor::Sink sink) {
    if (level < 1 || level > 9) {
        return nullptr;
    }
    try {
        return std::make_unique<ParallelCompressor>(level, std::move(sink));
    } catch (const std::exception&) {
        // No memory or no threads to be had.
        return nullptr;
    }
}

// Registers the factory, so CBZip2 compressors made after this call come from
// MakeParallelBzip2Compressor.
void InstallParallelBzip2Compressor() {
    SetBzip2CompressorFactory(&MakeParallelBzip2Compressor);
}
