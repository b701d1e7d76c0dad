// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/bzip2.h"

#include <algorithm>
#include <bzlib.h>
#include <cerrno>
#include <climits>
#include <new>

namespace {

constexpr int kVerbosity = 0;
constexpr int kWorkFactor = 30;
// libbz2 counts in unsigned int; larger requests are handed over in pieces.
constexpr std::size_t kMaxPiece = 1u << 30;

std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}

} // namespace

struct CBZip2::Stream {
    bz_stream bz{};
};

CBZip2::CBZip2() {
    m_level = 9;
}

CBZip2::~CBZip2() {
    Close();
}

int CBZip2::SetPosition(std::uint64_t offset) {
    if (!m_file.Seek(offset)) {
        return Fail(-1, Code(m_file), Msg::SetFilePointerFailed);
    }
    m_position = offset;
    if (m_state && m_access == kCodecRead) {
        m_state->bz.next_in = nullptr;
        m_state->bz.avail_in = 0;
        m_inputEnd = false;
    }
    return 0;
}

void CBZip2::Release() {
    if (m_streamInit) {
        if (m_access == kCodecWrite || m_access == kCodecMemory) {
            BZ2_bzCompressEnd(&m_state->bz);
        } else {
            BZ2_bzDecompressEnd(&m_state->bz);
        }
        m_streamInit = false;
    }
    m_state.reset();
    m_buffer.reset();
}

int CBZip2::Open(const std::string& path, unsigned access) {
    Close();
    m_path = path;
    m_position = 0;
    m_readLimit = kNoLimit;
    m_inputEnd = m_streamEnd = m_broken = false;
    m_lastError = BZ_OK;
    if ((access & kCodecRead) && (access & kCodecWrite)) {
        return Fail(-1, 0, Msg::OpenBothModes);
    }
    const bool write = (access & kCodecWrite) != 0;
    if (write) {
        if (!m_file.Open(path, platform::File::WriteAccess, platform::File::Disposition::OpenAlways) ||
            !m_file.SeekToEnd()) {
            m_file.Close();
            return Fail(-2, Code(m_file), Msg::OpenWriteStreamFailed);
        }
    } else if (!m_file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        return Fail(-3, Code(m_file), Msg::OpenReadStreamFailed);
    }
    m_file.AdviseSequential();
    m_access = write ? kCodecWrite : kCodecRead;

    m_state.reset(new (std::nothrow) Stream);
    m_buffer.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
    if (m_state && m_buffer) {
        m_lastError = write ? BZ2_bzCompressInit(&m_state->bz, m_level, kVerbosity, kWorkFactor)
                            : BZ2_bzDecompressInit(&m_state->bz, kVerbosity, 0);
    } else {
        m_lastError = BZ_MEM_ERROR;
    }
    if (m_lastError != BZ_OK) {
        m_state.reset();
        m_buffer.reset();
        m_file.Close();
        return Fail(write ? -4 : -5, 0,
                    write ? Msg::OpenCompressedWriteFailed : Msg::OpenCompressedReadFailed);
    }
    m_streamInit = true;
    if (write) {
        m_state->bz.next_out = reinterpret_cast<char*>(m_buffer.get());
        m_state->bz.avail_out = kBufferSize;
    }
    m_open = true;
    return 0;
}

// Writes the first `count` bytes of the output buffer to the file and empties it.
int CBZip2::Flush(std::size_t count) {
    if (count > 0 && !m_file.Write(m_buffer.get(), count)) {
        return -1;
    }
    m_state->bz.next_out = reinterpret_cast<char*>(m_buffer.get());
    m_state->bz.avail_out = kBufferSize;
    return 0;
}

int CBZip2::Write(const void* buffer, std::size_t length) {
    if (!m_open || m_access != kCodecWrite || m_broken) {
        return Fail(-1, 0, Msg::CompressFailed);
    }
    const char* in = static_cast<const char*>(buffer);
    while (length > 0) {
        std::size_t piece = std::min(length, kMaxPiece);
        m_state->bz.next_in = const_cast<char*>(in);
        m_state->bz.avail_in = static_cast<unsigned>(piece);
        while (m_state->bz.avail_in > 0) {
            m_lastError = BZ2_bzCompress(&m_state->bz, BZ_RUN);
            if (m_lastError != BZ_RUN_OK) {
                m_broken = true;
                return Fail(-2, 0, Msg::CompressFailed);
            }
            if (m_state->bz.avail_out == 0 && Flush(kBufferSize) != 0) {
                m_broken = true;
                return Fail(-3, Code(m_file), Msg::CompressFailed);
            }
        }
        in += piece;
        length -= piece;
    }
    return 0;
}

int CBZip2::BeginEncoding(const std::string& path) {
    Close();
    m_path = path;
    m_position = 0;
    m_inputEnd = m_streamEnd = m_broken = false;
    m_access = kCodecMemory;
    m_state.reset(new (std::nothrow) Stream);
    m_lastError = m_state ? BZ2_bzCompressInit(&m_state->bz, m_level, kVerbosity, kWorkFactor) : BZ_MEM_ERROR;
    if (m_lastError != BZ_OK) {
        m_state.reset();
        return Fail(-1, 0, Msg::OpenCompressedWriteFailed);
    }
    m_streamInit = true;
    m_open = true;
    return 0;
}

int CBZip2::CompressInto(int action, ByteVector& out) {
    // Output goes straight into the caller's vector, which grows in steps of the
    // codec's buffer size.
    const int done = action == BZ_RUN ? BZ_RUN_OK : BZ_STREAM_END;
    try {
        for (;;) {
            const std::size_t used = out.size();
            out.resize(used + kBufferSize);
            m_state->bz.next_out = reinterpret_cast<char*>(out.data() + used);
            m_state->bz.avail_out = static_cast<unsigned>(kBufferSize);
            m_lastError = BZ2_bzCompress(&m_state->bz, action);
            out.resize(out.size() - m_state->bz.avail_out);
            if (action == BZ_RUN ? m_lastError != BZ_RUN_OK
                                 : m_lastError != BZ_FINISH_OK && m_lastError != BZ_STREAM_END) {
                m_broken = true;
                return -1;
            }
            if (m_lastError == done && (action != BZ_RUN || m_state->bz.avail_in == 0)) {
                return 0;
            }
        }
    } catch (const std::bad_alloc&) {
        m_broken = true;
        return -2;
    }
}

int CBZip2::Encode(const void* buffer, std::size_t length, ByteVector& out) {
    if (!m_open || m_access != kCodecMemory || m_broken) {
        return Fail(-1, 0, Msg::CompressFailed);
    }
    const char* in = static_cast<const char*>(buffer);
    while (length > 0) {
        std::size_t piece = std::min(length, kMaxPiece);
        m_state->bz.next_in = const_cast<char*>(in);
        m_state->bz.avail_in = static_cast<unsigned>(piece);
        if (int rc = CompressInto(BZ_RUN, out); rc != 0) {
            return Fail(-2, rc == -2 ? ENOMEM : 0, Msg::CompressFailed);
        }
        in += piece;
        length -= piece;
    }
    return 0;
}

int CBZip2::FinishEncoding(ByteVector& out) {
    if (!m_open || m_access != kCodecMemory || m_broken) {
        return Fail(-1, 0, Msg::CloseCompressedWriteFailed);
    }
    m_state->bz.next_in = nullptr;
    m_state->bz.avail_in = 0;
    if (int rc = CompressInto(BZ_FINISH, out); rc != 0) {
        return Fail(-2, rc == -2 ? ENOMEM : 0, Msg::CloseCompressedWriteFailed);
    }
    m_streamEnd = true;
    return 0;
}

// Fetches the next piece of compressed input, never past the read limit.
int CBZip2::Refill() {
    std::uint64_t left = m_position < m_readLimit ? m_readLimit - m_position : 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferSize));
    if (want == 0) {
        m_inputEnd = true;
        return 0;
    }
    std::int64_t got = m_file.Read(m_buffer.get(), want);
    if (got < 0) {
        return -1;
    }
    if (got == 0) {
        m_inputEnd = true;
    }
    m_position += static_cast<std::uint64_t>(got);
    m_state->bz.next_in = reinterpret_cast<char*>(m_buffer.get());
    m_state->bz.avail_in = static_cast<unsigned>(got);
    return 0;
}

int CBZip2::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (!m_open || m_access != kCodecRead || m_broken) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    if (m_streamEnd) {
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < capacity) {
        std::size_t piece = std::min(capacity - done, kMaxPiece);
        m_state->bz.next_out = out + done;
        m_state->bz.avail_out = static_cast<unsigned>(piece);
        while (m_state->bz.avail_out > 0) {
            if (m_state->bz.avail_in == 0 && !m_inputEnd && Refill() != 0) {
                m_broken = true;
                return Fail(-2, Code(m_file), Msg::DecompressFailed);
            }
            m_lastError = BZ2_bzDecompress(&m_state->bz);
            if (m_lastError == BZ_STREAM_END) {
                m_streamEnd = true;
                break;
            }
            if (m_lastError != BZ_OK) {
                m_broken = true;
                return Fail(-3, 0, Msg::DecompressFailed);
            }
            // BZ_OK with room left means libbz2 used up its input: with none to
            // come, the stream was cut short.
            if (m_state->bz.avail_out > 0 && m_state->bz.avail_in == 0 && m_inputEnd) {
                m_broken = true;
                return Fail(-4, 0, Msg::DecompressFailed);
            }
        }
        done += piece - m_state->bz.avail_out;
        if (m_streamEnd) {
            break;
        }
    }
    delivered = done;
    return 0;
}

int CBZip2::CheckEnd() {
    if (!m_open || m_access != kCodecRead) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    if (m_streamEnd) {
        return 0;
    }
    // Decode on until the end-of-stream marker, which must come before any more
    // data: this also checks the last block's and the stream's checksums.
    std::uint8_t extra = 0;
    std::size_t got = 0;
    if (Read(&extra, 1, got) != 0) {
        return -2;
    }
    if (got != 0 || !m_streamEnd) {
        m_broken = true;
        return Fail(-3, 0, Msg::DecompressFailed);
    }
    return 0;
}

int CBZip2::Close() {
    if (!m_open) {
        return 0;
    }
    m_open = false;
    int result = 0;
    if (m_access == kCodecMemory) {
        Release();
        return 0;
    }
    if (m_access == kCodecWrite) {
        if (!m_broken) {
            // Finish the stream: the last block, the end-of-stream marker and the
            // stream checksum, then the remaining output.
            bool failed = false;
            std::uint32_t code = 0;
            m_state->bz.next_in = nullptr;
            m_state->bz.avail_in = 0;
            for (;;) {
                m_lastError = BZ2_bzCompress(&m_state->bz, BZ_FINISH);
                if (m_lastError != BZ_FINISH_OK && m_lastError != BZ_STREAM_END) {
                    failed = true;
                    break;
                }
                bool end = m_lastError == BZ_STREAM_END;
                if ((end || m_state->bz.avail_out == 0) && Flush(kBufferSize - m_state->bz.avail_out) != 0) {
                    failed = true;
                    code = Code(m_file);
                    break;
                }
                if (end) {
                    break;
                }
            }
            if (failed) {
                result = Fail(-1, code, Msg::CloseCompressedWriteFailed);
            }
        }
        Release();
        if (!m_file.Close() && result == 0) {
            result = Fail(-2, Code(m_file), Msg::CloseWriteStreamFailed);
        }
        return result;
    }
    if (m_streamInit) {
        m_lastError = BZ2_bzDecompressEnd(&m_state->bz);
        m_streamInit = false;
        if (m_lastError != BZ_OK) {
            result = Fail(-3, 0, Msg::CloseCompressedReadFailed);
        }
    }
    Release();
    if (!m_file.Close() && result == 0) {
        result = Fail(-4, Code(m_file), Msg::CloseReadStreamFailed);
    }
    return result;
}
