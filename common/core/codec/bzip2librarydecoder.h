// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Decodes one bzip2 stream with the bzip2 library, on the caller's thread. CBZip2
// reads with the block-parallel reader and falls back to this for the streams
// that reader leaves alone: those with randomised blocks, which only bzip2 0.9.0
// wrote. Like the parallel reader it stops after the first stream's end and
// never delivers bytes past a failure it has seen.
class Bzip2LibraryDecoder {
public:
    // Fills the buffer with the next compressed bytes; returns how many, 0 at the
    // end of the input, negative on failure.
    using Source = std::function<std::ptrdiff_t(std::uint8_t* buffer, std::size_t capacity)>;

    enum Result {
        kOk = 0,
        kSourceFailed = -1, // the source reported a failure
        kCorrupt = -2,      // the library found the data wrong (checksums, format)
        kTruncated = -3,    // the input ends before the end-of-stream marker
        kOutOfMemory = -4,
    };

    explicit Bzip2LibraryDecoder(Source source);
    ~Bzip2LibraryDecoder();
    Bzip2LibraryDecoder(const Bzip2LibraryDecoder&) = delete;
    Bzip2LibraryDecoder& operator=(const Bzip2LibraryDecoder&) = delete;

    // Sets up the library's stream; false when there is no memory for it.
    bool Init();
    // Delivers up to `capacity` bytes; fewer only at the end of the stream, whose
    // checksums the library has then verified. A failure is final.
    int Read(void* buffer, std::size_t capacity, std::size_t* delivered);
    // Decodes and drops the next `count` bytes: those another reader delivered
    // before it gave up. Reaching the end of the stream first is a failure.
    int Skip(std::uint64_t count);

private:
    struct Stream;

    Source m_source;
    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<std::uint8_t[]> m_input;
    bool m_inputEnd = false;
    bool m_finished = false;
    int m_state = kOk;
};
