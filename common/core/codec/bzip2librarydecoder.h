// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/bzip2decompressor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Decodes one bzip2 stream with the bzip2 library, on the caller's thread: the
// default reader of CBZip2, and the one it falls back to for the streams the
// block-parallel reader leaves alone (those with randomised blocks, which only
// bzip2 0.9.0 wrote). It reads every stream, so it never reports kUnsupported.
class Bzip2LibraryDecoder final : public Bzip2Decompressor {
public:
    explicit Bzip2LibraryDecoder(Source source);
    ~Bzip2LibraryDecoder() override;
    Bzip2LibraryDecoder(const Bzip2LibraryDecoder&) = delete;
    Bzip2LibraryDecoder& operator=(const Bzip2LibraryDecoder&) = delete;

    // Sets up the library's stream; false when there is no memory for it.
    bool Init();
    // Delivers up to `capacity` bytes; fewer only at the end of the stream, whose
    // checksums the library has then verified. A failure is final.
    int Read(void* buffer, std::size_t capacity, std::size_t* delivered) override;
    std::optional<std::uint64_t> StreamBytes() const override;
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
