// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/bzip2librarydecoder.h"

#include <algorithm>
#include <bzlib.h>
#include <new>

namespace {

constexpr int kVerbosity = 0;
// The compressed input is pulled from the source in chunks of up to 1 MiB, and a new chunk is
// fetched only once the library has consumed the previous one.
constexpr std::size_t kInputSize = 1u << 20;
// libbz2 counts in unsigned int; larger requests are served in pieces.
constexpr std::size_t kMaxPiece = 1u << 30;

} // namespace

// `initialised` is set only after BZ2_bzDecompressInit succeeds, so the destructor calls
// BZ2_bzDecompressEnd only on a stream the library set up.
struct Bzip2LibraryDecoder::Stream {
    bz_stream bz{};
    bool initialised = false;
};

Bzip2LibraryDecoder::Bzip2LibraryDecoder(Source source) : m_source(std::move(source)) {}

Bzip2LibraryDecoder::~Bzip2LibraryDecoder() {
    if (m_stream && m_stream->initialised) {
        BZ2_bzDecompressEnd(&m_stream->bz);
    }
}

bool Bzip2LibraryDecoder::Init() {
    m_stream.reset(new (std::nothrow) Stream);
    m_input.reset(new (std::nothrow) std::uint8_t[kInputSize]);
    // Any failure here, including the library's own init, is stored as kOutOfMemory, so every
    // later Read returns it.
    if (!m_stream || !m_input || BZ2_bzDecompressInit(&m_stream->bz, kVerbosity, 0) != BZ_OK) {
        m_state = kOutOfMemory;
        return false;
    }
    m_stream->initialised = true;
    return true;
}

int Bzip2LibraryDecoder::Read(void* buffer, std::size_t capacity, std::size_t* delivered) {
    *delivered = 0;
    // A failure is sticky: every later call returns the stored result. Reading without a stream
    // (Init never called) reports kOutOfMemory.
    if (m_state != kOk || !m_stream) {
        return m_state != kOk ? m_state : kOutOfMemory;
    }
    bz_stream& bz = m_stream->bz;
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < capacity && !m_finished) {
        // avail_out is an unsigned int, so a large request is split: a 3 GiB request runs as three
        // 1 GiB pieces.
        const std::size_t piece = std::min(capacity - done, kMaxPiece);
        bz.next_out = out + done;
        bz.avail_out = static_cast<unsigned>(piece);
        while (bz.avail_out > 0) {
            // A read of 0 marks the end of the input, and the source is never called again after
            // that.
            if (bz.avail_in == 0 && !m_inputEnd) {
                const std::ptrdiff_t n = m_source(m_input.get(), kInputSize);
                // A count larger than the buffer is impossible for a well-behaved source, so it is
                // treated as a source failure.
                if (n < 0 || static_cast<std::size_t>(n) > kInputSize) {
                    return m_state = kSourceFailed;
                }
                m_inputEnd = n == 0;
                bz.next_in = reinterpret_cast<char*>(m_input.get());
                bz.avail_in = static_cast<unsigned>(n);
            }
            const int rc = BZ2_bzDecompress(&bz);
            // After the end-of-stream marker, decoding stops for good. Later Reads deliver 0 bytes
            // with kOk, and any input past the marker is left unread.
            if (rc == BZ_STREAM_END) {
                m_finished = true;
                break;
            }
            if (rc != BZ_OK) {
                return m_state = rc == BZ_MEM_ERROR ? kOutOfMemory : kCorrupt;
            }
            // BZ_OK with room left means the library used up its input: with none
            // to come, the stream was cut short.
            if (bz.avail_out > 0 && bz.avail_in == 0 && m_inputEnd) {
                return m_state = kTruncated;
            }
        }
        // Adds the bytes this piece actually produced; it can be fewer than the piece only when
        // the stream ended.
        done += piece - bz.avail_out;
    }
    *delivered = done;
    return kOk;
}

std::optional<std::uint64_t> Bzip2LibraryDecoder::StreamBytes() const {
    if (!m_finished || !m_stream) {
        return std::nullopt;
    }
    // total_in is split into two 32-bit halves; joined, they count the compressed bytes the
    // library consumed up to the stream's end.
    return (static_cast<std::uint64_t>(m_stream->bz.total_in_hi32) << 32) | m_stream->bz.total_in_lo32;
}

int Bzip2LibraryDecoder::Skip(std::uint64_t count) {
    std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[kInputSize]);
    if (!scratch) {
        return m_state = kOutOfMemory;
    }
    while (count > 0) {
        // Drains through Read in chunks of at most 1 MiB. A short chunk means the stream ended
        // before `count` bytes, which is reported as truncated.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kInputSize));
        std::size_t got = 0;
        if (int r = Read(scratch.get(), want, &got); r != kOk) {
            return r;
        }
        if (got < want) {
            return m_state = kTruncated;
        }
        count -= got;
    }
    return kOk;
}
