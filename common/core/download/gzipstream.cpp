// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/gzipstream.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// ISIZE is kept modulo 2^32, so the values the real size might have lie this far apart.
constexpr std::uint64_t kIsizeModulus = std::uint64_t{1} << 32;
// Deflate's largest expansion: a 258-byte match in one bit of code, and little
// else.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// A gzip member's smallest frame: a 10-byte header and an 8-byte trailer.
constexpr std::uint64_t kFrameBytes = 18;

// True only when at least two bytes remain and they are the two bytes a gzip member begins with;
// fewer bytes count as no member.
bool IsMemberStart(const std::uint8_t* p, std::size_t available) {
    return available >= 2 && p[0] == 0x1F && p[1] == 0x8B;
}

} // namespace

GzipStream::GzipStream()
    : FileDecodedStream(SourceFormat::Gzip), m_state(std::make_unique<inflate_state>()) {}

GzipStream::~GzipStream() = default;

// Worked: a 1,000,018-byte file has a payload of 1,000,000, least 999,919 and most 1,032,018,576;
// ISIZE 1,000,000 fits and 1,000,000 + 2^32 lies above most, so it is the size. A 10,000,018-byte
// file allows up to 10,320,018,576, so every value below about 6 GB has a second fit and no size
// is given.
std::optional<std::uint64_t> GzipStream::SizeFromTrailer(std::uint32_t isize, std::uint64_t fileSize) {
    if (fileSize < kFrameBytes) {
        return std::nullopt;
    }
    // Stored blocks spend 5 bytes on every 65535: the data are at least this.
    const std::uint64_t payload = fileSize - kFrameBytes;
    // Dividing by 13000 rather than 65535/5 counts a little more overhead than there is, which
    // keeps the bound low; a payload of 5 bytes or less gives 0.
    const std::uint64_t least = payload > payload / 13000 + 5 ? payload - payload / 13000 - 5 : 0;
    const std::uint64_t most = fileSize * kMaxDeflateRatio;
    std::uint64_t candidate = isize;
    if (candidate < least) {
        // Lifts the candidate by whole steps of 2^32 to the first value at or above least: ISIZE 5
        // with least 5,000,000,000 becomes 5 + 2 × 2^32.
        candidate += (least - candidate + kIsizeModulus - 1) / kIsizeModulus * kIsizeModulus;
    }
    // Only one value fits when the candidate lies at or below most and the next one up lies above
    // it.
    if (candidate > most || candidate + kIsizeModulus <= most) {
        return std::nullopt; // nothing fits, or more than one value does
    }
    return candidate;
}

// A file under 18 bytes holds no whole member and gets no size; a short or failed read of the last
// four bytes fails with -2.
int GzipStream::ReadTrailerSize() {
    std::array<std::uint8_t, 4> isize{};
    if (FileSize() < kFrameBytes) {
        return 0;
    }
    const std::int64_t n = m_file.ReadAt(FileSize() - isize.size(), isize.data(), isize.size());
    if (n != static_cast<std::int64_t>(isize.size())) {
        return FailRead(-2, n < 0 ? m_file.LastError() : 0);
    }
    // ISIZE is stored little-endian in the file's last four bytes.
    const std::uint32_t value =
        static_cast<std::uint32_t>(isize[0]) | (static_cast<std::uint32_t>(isize[1]) << 8) |
        (static_cast<std::uint32_t>(isize[2]) << 16) | (static_cast<std::uint32_t>(isize[3]) << 24);
    m_size = SizeFromTrailer(value, FileSize());
    return 0;
}

int GzipStream::Open(const std::string& path) {
    m_started = m_finished = m_failed = false;
    m_size.reset();
    if (OpenInput(path) != 0) {
        return -1;
    }
    if (int rc = ReadTrailerSize(); rc != 0) {
        return rc;
    }
    // With ISAL_GZIP the decoder parses the member's header itself and checks its trailer's CRC-32
    // and size.
    isal_inflate_init(m_state.get());
    m_state->crc_flag = ISAL_GZIP;
    m_started = true;
    return 0;
}

int GzipStream::NextMember() {
    for (;;) {
        // Refills until two bytes are held or the file ends, since the member test needs both.
        if (m_inLen - m_inPos < 2 && !InputEnded()) {
            if (RefillInput() != 0) {
                return -1;
            }
            continue;
        }
        break;
    }
    if (!IsMemberStart(m_in.data() + m_inPos, m_inLen - m_inPos)) {
        return 0; // the end, or trailing bytes that are no member
    }
    // The recorded size was the last member's only.
    m_size.reset();
    // The decoder is reset and set to gzip mode again, so the next member's header and trailer are
    // handled like the first's.
    isal_inflate_reset(m_state.get());
    m_state->crc_flag = ISAL_GZIP;
    return 1;
}

int GzipStream::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    // Before a successful Open this leaves a bad-handle text; after a failure it returns -1 and
    // keeps the first failure's text.
    if (m_failed || !m_started) {
        if (!m_failed) {
            m_error.SetError(EBADF, Msg::ReadFromFailed, m_path);
        }
        return -1;
    }
    inflate_state& state = *m_state;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (delivered < capacity && !m_finished) {
        // The buffer is refilled only once drained and never after the file ended, so input left
        // over is passed to the decoder first.
        if (m_inPos == m_inLen && !InputEnded() && RefillInput() != 0) {
            m_failed = true;
            return -2;
        }
        state.next_in = m_in.data() + m_inPos;
        state.avail_in = static_cast<std::uint32_t>(m_inLen - m_inPos);
        state.next_out = out + delivered;
        // The decoder counts in 32 bits, so a larger request is clamped and the loop fills the
        // rest.
        state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(capacity - delivered, UINT32_MAX));
        const std::uint8_t* outBefore = state.next_out;
        const std::size_t inBefore = m_inPos;
        const int ret = isal_inflate(&state);
        // The input position follows what the decoder took; output may stop inside a member when
        // the buffer is full, and the next call resumes from the same state.
        m_inPos = static_cast<std::size_t>(state.next_in - m_in.data());
        const auto produced = static_cast<std::size_t>(state.next_out - outBefore);
        delivered += produced;
        if (ret != ISAL_DECOMP_OK) {
            m_failed = true;
            return FailCorrupt(-3);
        }
        // A finished member either leads to the next one or, when none follows, marks the end of
        // the data.
        if (state.block_state == ISAL_BLOCK_FINISH) {
            const int next = NextMember();
            if (next < 0) {
                m_failed = true;
                return -4;
            }
            m_finished = next == 0;
        } else if (produced == 0 && m_inPos == inBefore && m_inPos == m_inLen && InputEnded()) {
            // The decoder has taken every byte and wants more: the file ends
            // inside a member.
            m_failed = true;
            return FailTruncated(-5);
        }
    }
    // On a size failure nothing of this call counts as delivered, though its bytes are already in
    // the buffer.
    if (CheckDelivery(delivered) != 0 || (m_finished && CheckEnd() != 0)) {
        m_failed = true;
        delivered = 0;
        return -6;
    }
    return 0;
}
