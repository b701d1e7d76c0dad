// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rle.h"

#include "core/codec/rlecoding.h"
#include "core/util/bytes.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace {
// Turns the file's last error code into the unsigned code that Fail stores.
std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}
} // namespace

CRLE::~CRLE() {
    Close();
}

// Reserve only ever grows the buffer and does not keep its old contents. If allocation fails, the
// size drops to 0, so the next call tries again.
bool CRLE::Reserve(std::size_t size) {
    if (m_workSize >= size) {
        return true;
    }
    m_work.reset(new (std::nothrow) std::uint8_t[size]);
    m_workSize = m_work ? size : 0;
    return m_work != nullptr;
}

// Called after failures and on Close, so a stream that failed or ended does not keep a block-sized
// buffer.
void CRLE::FreeWork() {
    m_work.reset();
    m_workSize = 0;
}

// m_position is set only after a successful seek. Read and ReadStored measure it against the read
// limit.
int CRLE::SetPosition(std::uint64_t offset) {
    if (!m_file.Seek(offset)) {
        return Fail(-1, Code(m_file), Msg::SetFilePointerFailed);
    }
    m_position = offset;
    return 0;
}

int CRLE::Open(const std::string& path, unsigned access) {
    // Closing first releases any earlier file. Resetting the limit means SetReadLimit must come
    // after Open, or the previous stream's limit would be lost.
    Close();
    m_path = path;
    m_position = 0;
    m_readLimit = kNoLimit;
    if ((access & kCodecRead) && (access & kCodecWrite)) {
        return Fail(-1, 0, Msg::OpenBothModes);
    }
    if (access & kCodecWrite) {
        if (!m_file.Open(path, platform::File::WriteAccess, platform::File::Disposition::OpenAlways)) {
            return Fail(-2, Code(m_file), Msg::OpenWriteStreamFailed);
        }
    } else if (!m_file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        return Fail(-3, Code(m_file), Msg::OpenReadStreamFailed);
    }
    m_file.AdviseSequential();
    // With neither bit set, the file was opened for reading, and the codec is recorded as a
    // reader.
    m_access = (access & kCodecWrite) ? kCodecWrite : kCodecRead;
    m_open = true;
    return 0;
}

int CRLE::Close() {
    if (!m_open) {
        return 0;
    }
    m_open = false;
    FreeWork();
    // The memory mode never opened a file, so there is nothing to close.
    if (m_access == kCodecMemory) {
        return 0;
    }
    if (!m_file.Close()) {
        return Fail(-1, Code(m_file),
                    m_access == kCodecWrite ? Msg::CloseWriteStreamFailed : Msg::CloseReadStreamFailed);
    }
    return 0;
}

int CRLE::Write(const void* buffer, std::size_t length) {
    if (!m_open || m_access != kCodecWrite) {
        return Fail(-1, 0, Msg::CompressFailed);
    }
    // N is a 32-bit field: refuse a block whose encoding might not fit it.
    if (RleMaxEncodedSize(length) > 0xFFFFFFFFu) {
        FreeWork();
        return Fail(-2, 0, Msg::CompressFailed);
    }
    // Twice the block, as the first block of a stream sets it; a larger block
    // later on gets a larger buffer instead of overrunning this one.
    std::size_t need = kHeaderSize + std::max(2 * length, RleEncodeBound(length));
    // For a 1000-byte first block, need is 8 + max(2000, bound). A later block of the same size or
    // smaller reuses that buffer.
    if (!Reserve(need)) {
        return Fail(-3, ENOMEM, Msg::CompressFailed);
    }
    // The header is filled in after encoding, because N is known only then; the first field is
    // always 1.
    std::size_t n = RleEncode(static_cast<const std::uint8_t*>(buffer), length, m_work.get() + kHeaderSize);
    PutLe32(m_work.get(), 1);
    PutLe32(m_work.get() + 4, static_cast<std::uint32_t>(n));
    // On a failed write the buffer is freed, and the file may hold part of a block.
    if (!m_file.Write(m_work.get(), kHeaderSize + n)) {
        FreeWork();
        return Fail(-4, Code(m_file), Msg::CompressFailed);
    }
    return 0;
}

bool CRLE::EncodeBlock(const void* buffer, std::size_t length, ByteVector& out) {
    // N is a 32-bit field: refuse a block whose encoding might not fit it.
    if (RleMaxEncodedSize(length) > 0xFFFFFFFFu) {
        return false;
    }
    const std::size_t start = out.size();
    // Grows `out` to the worst case, encodes in place after the caller's earlier bytes, then
    // shrinks to the actual size.
    out.resize(start + kHeaderSize + RleEncodeBound(length));
    std::uint8_t* header = out.data() + start;
    std::size_t n = RleEncode(static_cast<const std::uint8_t*>(buffer), length, header + kHeaderSize);
    PutLe32(header, 1);
    PutLe32(header + 4, static_cast<std::uint32_t>(n));
    out.resize(start + kHeaderSize + n);
    return true;
}

int CRLE::BeginEncoding(const std::string& path) {
    Close();
    m_path = path;
    // The memory mode opens no file, and m_position stays unused.
    m_access = kCodecMemory;
    m_open = true;
    return 0;
}

int CRLE::Encode(const void* buffer, std::size_t length, ByteVector& out) {
    if (!m_open || m_access != kCodecMemory) {
        return Fail(-1, 0, Msg::CompressFailed);
    }
    try {
        if (!EncodeBlock(buffer, length, out)) {
            return Fail(-2, 0, Msg::CompressFailed);
        }
    } catch (const std::bad_alloc&) {
        // Allocation failures while growing `out` surface as bad_alloc and are reported as ENOMEM.
        return Fail(-3, ENOMEM, Msg::CompressFailed);
    }
    return 0;
}

int CRLE::FinishEncoding(ByteVector& /*out*/) {
    // The stream is a row of blocks and has no end mark.
    return m_open && m_access == kCodecMemory ? 0 : Fail(-1, 0, Msg::CompressFailed);
}

int CRLE::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (!m_open || m_access != kCodecRead) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    // Capping capacity at 2^40 keeps 2 * capacity from overflowing. The buffer always holds at
    // least a header and the largest block Read accepts.
    if (capacity > (std::size_t{1} << 40) || !Reserve(std::max<std::size_t>(2 * capacity, kHeaderSize))) {
        return Fail(-2, ENOMEM, Msg::DecompressFailed);
    }
    auto fail = [&](int result, std::uint32_t code) {
        FreeWork();
        return Fail(result, code, Msg::DecompressFailed);
    };
    // Reading from the limit needs at least a whole header before the limit; with kNoLimit this
    // check always passes.
    if (m_position > m_readLimit || m_readLimit - m_position < kHeaderSize) {
        return fail(-3, 0);
    }
    std::int64_t got = m_file.Read(m_work.get(), kHeaderSize);
    if (got != static_cast<std::int64_t>(kHeaderSize)) {
        return fail(-4, got < 0 ? Code(m_file) : 0);
    }
    std::uint64_t n = GetLe32(m_work.get() + 4);
    // A block longer than twice the request cannot be one of this stream's.
    if (n > 2 * static_cast<std::uint64_t>(capacity) || n > m_readLimit - m_position - kHeaderSize) {
        return fail(-5, 0);
    }
    // The block's bytes overwrite the header in the same buffer; only N was needed from the
    // header.
    got = m_file.Read(m_work.get(), static_cast<std::size_t>(n));
    if (got != static_cast<std::int64_t>(n)) {
        return fail(-6, got < 0 ? Code(m_file) : 0);
    }
    // The position moves past the block before decoding, so a decode failure still leaves the file
    // and m_position in step.
    m_position += kHeaderSize + n;
    std::int64_t decoded =
        RleDecode(m_work.get(), static_cast<std::size_t>(n), static_cast<std::uint8_t*>(buffer), capacity);
    if (decoded < 0) {
        return fail(-7, 0);
    }
    delivered = static_cast<std::size_t>(decoded);
    return 0;
}

int CRLE::ReadStored(ByteVector& block, std::size_t capacity) {
    block.clear();
    if (!m_open || m_access != kCodecRead) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    // Only a set limit can mark a clean end here. Without one, the end of the file shows up as a
    // short header read and fails.
    if (m_position == m_readLimit) {
        return 1;
    }
    if (m_position > m_readLimit || m_readLimit - m_position < kHeaderSize) {
        return Fail(-3, 0, Msg::DecompressFailed);
    }
    try {
        // Room for the largest block allowed, once: a buffer that grew block by
        // block would cost a fresh allocation, and its page faults, each time.
        block.reserve(kHeaderSize + 2 * capacity);
        std::uint8_t header[kHeaderSize];
        std::int64_t got = m_file.Read(header, kHeaderSize);
        if (got != static_cast<std::int64_t>(kHeaderSize)) {
            return Fail(-4, got < 0 ? Code(m_file) : 0, Msg::DecompressFailed);
        }
        std::uint64_t n = GetLe32(header + 4);
        if (n > 2 * static_cast<std::uint64_t>(capacity) || n > m_readLimit - m_position - kHeaderSize) {
            return Fail(-5, 0, Msg::DecompressFailed);
        }
        block.resize(kHeaderSize + static_cast<std::size_t>(n));
        // The header is kept in `block` so that DecodeStored receives the whole stored form.
        std::copy_n(header, kHeaderSize, block.data());
        got = m_file.Read(block.data() + kHeaderSize, static_cast<std::size_t>(n));
        if (got != static_cast<std::int64_t>(n)) {
            return Fail(-6, got < 0 ? Code(m_file) : 0, Msg::DecompressFailed);
        }
        m_position += kHeaderSize + n;
    } catch (const std::bad_alloc&) {
        return Fail(-2, ENOMEM, Msg::DecompressFailed);
    }
    return 0;
}

std::int64_t CRLE::DecodeStored(const ByteVector& block, void* buffer, std::size_t capacity) {
    // Only N's bytes after the header are decoded; the header's first field is not checked.
    if (block.size() < kHeaderSize) {
        return -1;
    }
    return RleDecode(block.data() + kHeaderSize, block.size() - kHeaderSize,
                     static_cast<std::uint8_t*>(buffer), capacity);
}

int CRLE::CheckEnd() {
    if (!m_open || m_access != kCodecRead) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    // Blocks beyond the expected data mean the sections describe another stream.
    if (m_readLimit != kNoLimit && m_position != m_readLimit) {
        return Fail(-2, 0, Msg::DecompressFailed);
    }
    return 0;
}
