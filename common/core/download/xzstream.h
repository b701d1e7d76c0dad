// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/download/filedecodedstream.h"

#include <lzma.h>

// An xz file (one stream or several concatenated), decoded with liblzma's
// threaded decoder: where the file holds several blocks (as multi-threaded xz
// writes them), they are decoded on one thread per core. The size comes from
// the file's index, which is read first from its end; a file whose index cannot
// be read is damaged (a download cut short loses it first) and is refused by
// Open before a byte is delivered.
class XzStream final : public FileDecodedStream {
public:
    XzStream() : FileDecodedStream(SourceFormat::Xz) {}
    ~XzStream() override;

    int Open(const std::string& path) override;
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    std::optional<std::uint64_t> Size() const override { return m_size; }

private:
    int ReadIndex();
    bool EndsInFooter();
    int FailCode(int result, lzma_ret ret);

    lzma_stream m_stream = LZMA_STREAM_INIT;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
};
