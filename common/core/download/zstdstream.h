// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/download/filedecodedstream.h"

#include <zstd.h>

// A zstd file of one frame or several, decoded with libzstd (which checks each
// frame's checksum where the frame has one). The size is the first frame's
// recorded content size, and is withdrawn when a second frame begins.
class ZstdStream final : public FileDecodedStream {
public:
    ZstdStream() : FileDecodedStream(SourceFormat::Zstd) {}
    ~ZstdStream() override;

    int Open(const std::string& path) override;
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    std::optional<std::uint64_t> Size() const override { return m_size; }

private:
    ZSTD_DStream* m_stream = nullptr;
    bool m_started = false;
    bool m_failed = false;
    bool m_frameDone = false; // the last frame begun has been decoded whole
    bool m_finished = false;
};
