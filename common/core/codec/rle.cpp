// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rle.h"

#include "core/codec/rlecoding.h"
#include "core/util/bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <thread>

namespace {
std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}

// Decoded bytes held ahead of the reader at most; with blocks larger than half
// of it, blocks are read one at a time.
constexpr std::size_t kAheadBytes = 16u << 20;
} // namespace

CRLE::CRLE() : m_decodeThreads(std::max(1u, std::thread::hardware_concurrency())) {
    m_level = 1;
}

CRLE::~CRLE() {
    Close();
}

bool CRLE::Reserve(std::size_t size) {
    if (m_workSize >= size) {
        return true;
    }
    m_work.reset(new (std::nothrow) std::uint8_t[size]);
    m_workSize = m_work ? size : 0;
    return m_work != nullptr;
}

void CRLE::FreeWork() {
    m_work.reset();
    m_workSize = 0;
}

int CRLE::SetPosition(std::uint64_t offset) {
    if (!m_file.Seek(offset)) {
        return Fail(-1, Code(m_file), Msg::SetFilePointerFailed);
    }
    m_ahead.clear();
    m_position = m_consumed = offset;
    return 0;
}

int CRLE::Open(const std::string& path, unsigned access) {
    Close();
    m_path = path;
    m_position = m_consumed = 0;
    m_ahead.clear();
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
    m_readBlock = ByteVector();
    m_ahead.clear();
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
    if (!Reserve(need)) {
        return Fail(-3, ENOMEM, Msg::CompressFailed);
    }
    std::size_t n = RleEncode(static_cast<const std::uint8_t*>(buffer), length, m_work.get() + kHeaderSize);
    PutLe32(m_work.get(), 1);
    PutLe32(m_work.get() + 4, static_cast<std::uint32_t>(n));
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
        return Fail(-3, ENOMEM, Msg::CompressFailed);
    }
    return 0;
}

int CRLE::FinishEncoding(ByteVector& /*out*/) {
    // The stream is a row of blocks and has no end mark.
    return m_open && m_access == kCodecMemory ? 0 : Fail(-1, 0, Msg::CompressFailed);
}

int CRLE::FailRead(int result, std::uint32_t code) {
    FreeWork();
    m_readBlock = ByteVector();
    m_ahead.clear();
    return Fail(result, code, Msg::DecompressFailed);
}

int CRLE::ReadEncoded(std::size_t capacity, ByteVector& out, std::uint32_t& code) {
    code = 0;
    if (m_position > m_readLimit || m_readLimit - m_position < kHeaderSize) {
        return -3;
    }
    std::uint8_t header[kHeaderSize];
    std::int64_t got = m_file.Read(header, kHeaderSize);
    if (got != static_cast<std::int64_t>(kHeaderSize)) {
        code = got < 0 ? Code(m_file) : 0;
        return -4;
    }
    const std::uint64_t n = GetLe32(header + 4);
    // A block longer than twice the request cannot be one of this stream's.
    if (n > 2 * static_cast<std::uint64_t>(capacity) || n > m_readLimit - m_position - kHeaderSize) {
        return -5;
    }
    try {
        out.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        code = ENOMEM;
        return -2;
    }
    got = m_file.Read(out.data(), static_cast<std::size_t>(n));
    if (got != static_cast<std::int64_t>(n)) {
        code = got < 0 ? Code(m_file) : 0;
        return -6;
    }
    m_position += kHeaderSize + n;
    return 0;
}

int CRLE::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (!m_open || m_access != kCodecRead) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    if (capacity > (std::size_t{1} << 40)) {
        return Fail(-2, ENOMEM, Msg::DecompressFailed);
    }
    const std::size_t ahead =
        std::min<std::size_t>(2 * m_decodeThreads, kAheadBytes / std::max<std::size_t>(capacity, 1));
    if (m_ahead.empty() && ahead < 2) {
        return ReadOneBlock(buffer, capacity, delivered);
    }
    if (m_ahead.empty()) {
        if (int rc = ReadAhead(capacity, ahead); rc != 0) {
            return rc;
        }
    }
    return ReadFromAhead(buffer, capacity, delivered);
}

int CRLE::ReadOneBlock(void* buffer, std::size_t capacity, std::size_t& delivered) {
    std::uint32_t code = 0;
    if (int rc = ReadEncoded(capacity, m_readBlock, code); rc != 0) {
        return FailRead(rc, code);
    }
    const std::int64_t decoded =
        RleDecode(m_readBlock.data(), m_readBlock.size(), static_cast<std::uint8_t*>(buffer), capacity);
    if (decoded < 0) {
        return FailRead(-7, 0);
    }
    m_consumed = m_position;
    delivered = static_cast<std::size_t>(decoded);
    return 0;
}

int CRLE::ReadAhead(std::size_t capacity, std::size_t count) {
    std::vector<RleAheadBlock> blocks;
    try {
        blocks.reserve(count);
        while (blocks.size() < count) {
            // Where the stream is known to end, nothing is read beyond it; a
            // Read there still fails, as it should.
            if (!blocks.empty() && m_position == m_readLimit) {
                break;
            }
            RleAheadBlock& block = blocks.emplace_back();
            block.failure = ReadEncoded(capacity, block.encoded, block.failureCode);
            block.end = m_position;
            if (block.failure != 0) {
                break; // reported when the reader reaches it
            }
        }
    } catch (const std::bad_alloc&) {
        return FailRead(-2, ENOMEM);
    }
    if (!DecodeAheadBlocks(blocks, capacity, m_decodeThreads)) {
        return FailRead(-2, ENOMEM);
    }
    for (RleAheadBlock& block : blocks) {
        m_ahead.push_back(std::move(block));
    }
    return 0;
}

int CRLE::ReadFromAhead(void* buffer, std::size_t capacity, std::size_t& delivered) {
    RleAheadBlock& block = m_ahead.front();
    if (block.failure != 0) {
        return FailRead(block.failure, block.failureCode);
    }
    std::int64_t length = block.length;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (block.capacity != capacity) {
        // Asked with other room than the block was decoded into: the verdict on
        // its size is this request's.
        length = RleDecode(block.encoded.data(), block.encoded.size(), out, capacity);
    } else if (length > 0) {
        std::memcpy(out, block.decoded.data(), static_cast<std::size_t>(length));
    }
    if (length < 0) {
        return FailRead(-7, 0);
    }
    m_consumed = block.end;
    m_ahead.pop_front();
    delivered = static_cast<std::size_t>(length);
    return 0;
}

int CRLE::CheckEnd() {
    if (!m_open || m_access != kCodecRead) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    // Blocks beyond the expected data mean the sections describe another stream.
    if (m_readLimit != kNoLimit && m_consumed != m_readLimit) {
        return Fail(-2, 0, Msg::DecompressFailed);
    }
    return 0;
}
