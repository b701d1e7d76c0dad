// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/zstdstream.h"

#include <cerrno>

// Only the input file and its buffer are opened again; the decoder made by an earlier Open is
// kept.
ZstdStream::~ZstdStream() {
    ZSTD_freeDStream(m_stream);
}

int ZstdStream::Open(const std::string& path) {
    // Every state flag is reset, so a stream that failed or finished can be opened again on
    // another file.
    m_started = m_failed = m_frameDone = m_finished = false;
    m_size.reset();
    if (OpenInput(path) != 0) {
        return -1;
    }
    if (RefillInput() != 0) {
        return -2;
    }
    // A skippable frame first says nothing about the data's size.
    const bool skippable =
        m_inLen >= 4 && (m_in[0] & 0xF0) == 0x50 && m_in[1] == 0x2A && m_in[2] == 0x4D && m_in[3] == 0x18;
    // Only the bytes already buffered are looked at; both UNKNOWN and ERROR leave m_size empty, so
    // Size() reports no size rather than a wrong one.
    const unsigned long long size = ZSTD_getFrameContentSize(m_in.data(), m_inLen);
    if (!skippable && size != ZSTD_CONTENTSIZE_UNKNOWN && size != ZSTD_CONTENTSIZE_ERROR) {
        m_size = size;
    }
    if (!m_stream) {
        // The decoder is created once and reused across Open calls; ZSTD_initDStream below resets
        // it for the new file.
        m_stream = ZSTD_createDStream();
    }
    if (!m_stream || ZSTD_isError(ZSTD_initDStream(m_stream))) {
        m_error.SetError(ENOMEM, Msg::DecompressFailed, m_path);
        return -3;
    }
    m_started = true;
    return 0;
}

int ZstdStream::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (m_failed || !m_started) {
        if (!m_failed) {
            m_error.SetError(EBADF, Msg::ReadFromFailed, m_path);
        }
        return -1;
    }
    ZSTD_outBuffer out{buffer, capacity, 0};
    // The caller's buffer is filled across as many refills and frames as it takes; the loop stops
    // short only at the end of all input.
    while (out.pos < out.size && !m_finished) {
        if (m_inPos == m_inLen && !InputEnded() && RefillInput() != 0) {
            m_failed = true;
            return -2;
        }
        // The end counts only when the input is exhausted and the last frame returned 0; input
        // that ends inside a frame goes on to the truncation test below.
        if (m_inPos == m_inLen && InputEnded() && m_frameDone) {
            m_finished = true;
            break;
        }
        if (m_frameDone && m_inPos < m_inLen) {
            // Another frame: the size recorded was the first one's.
            m_size.reset();
        }
        ZSTD_inBuffer in{m_in.data() + m_inPos, m_inLen - m_inPos, 0};
        const std::size_t outBefore = out.pos;
        const std::size_t ret = ZSTD_decompressStream(m_stream, &out, &in);
        m_inPos += in.pos;
        if (ZSTD_isError(ret)) {
            m_failed = true;
            return FailCorrupt(-3);
        }
        // ZSTD_decompressStream returns 0 only once a frame is decoded and flushed whole.
        m_frameDone = ret == 0;
        // No input taken, no output made and no input left means the decoder waits for bytes that
        // will never come; without this test the loop would spin forever.
        if (!m_frameDone && in.pos == 0 && out.pos == outBefore && m_inPos == m_inLen && InputEnded()) {
            // Everything has been taken and the frame is not complete.
            m_failed = true;
            return FailTruncated(-4);
        }
    }
    delivered = out.pos;
    // When either check fails, delivered is reset, so the caller is handed none of the bytes just
    // decoded.
    if (CheckDelivery(delivered) != 0 || (m_finished && CheckEnd() != 0)) {
        m_failed = true;
        delivered = 0;
        return -5;
    }
    return 0;
}
