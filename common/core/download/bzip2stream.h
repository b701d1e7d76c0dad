// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/download/filedecodedstream.h"

#include <memory>

namespace bzip2 {
class ParallelReader;
}

// A bzip2 file of one stream or several concatenated (as parallel compressors
// write them), decoded on all cores by the program's own block-parallel reader,
// which checks every block's CRC and each stream's combined CRC. The rare
// stream that reader leaves to the bzip2 library (randomised blocks) is decoded
// by the library on this thread. bzip2 records no size. Bytes after the last
// stream that do not begin another one are ignored, as bzip2 itself does.
class Bzip2Stream final : public FileDecodedStream {
public:
    Bzip2Stream();
    ~Bzip2Stream() override;

    int Open(const std::string& path) override;
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    std::optional<std::uint64_t> Size() const override { return std::nullopt; }
    // The parallel reader reads ahead: the bytes it has taken.
    std::uint64_t InputConsumed() const override { return m_sourcePosition; }

private:
    class LibraryStream;

    // Starts the stream at `offset` when one begins there: 1, 0 when none does
    // (the end of the data), or a failure.
    int StartStream(std::uint64_t offset);
    int ReadFromReader(std::uint8_t* out, std::size_t capacity, std::size_t& got);
    int ReadFromLibrary(std::uint8_t* out, std::size_t capacity, std::size_t& got);
    int FailReader(int result, int readerResult);

    std::unique_ptr<bzip2::ParallelReader> m_reader;
    std::unique_ptr<LibraryStream> m_library;
    std::uint64_t m_streamStart = 0;     // file offset of the current stream
    std::uint64_t m_sourcePosition = 0;  // next file offset the reader's source reads
    std::uint64_t m_streamDelivered = 0; // bytes of the current stream delivered
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
};
