// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/bzip2.h"

#include "core/codec/bzip2decompressor.h"
#include "core/codec/bzip2librarydecoder.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}

} // namespace

CBZip2::CBZip2() {
    m_level = 9;
}

CBZip2::~CBZip2() {
    Close();
}

bool CBZip2::StartReader() {
    m_reader.reset();
    m_fallback.reset();
    m_position = m_start;
    m_delivered = 0;
    m_sourceError = 0;
    m_streamEnd = m_broken = false;
    // Without memory or threads to be had the factory gives nothing.
    m_reader = CurrentBzip2DecompressorFactory()(
        [this](std::uint8_t* buffer, std::size_t capacity) { return ReadInput(buffer, capacity); },
        m_threads);
    return m_reader != nullptr;
}

// The stream holds a randomised block: the library decodes it from the start,
// and what the parallel reader delivered before is skipped.
int CBZip2::StartFallback() {
    m_reader.reset();
    m_position = m_start;
    m_fallback.reset(new (std::nothrow) Bzip2LibraryDecoder(
        [this](std::uint8_t* buffer, std::size_t capacity) { return ReadInput(buffer, capacity); }));
    if (!m_fallback || !m_fallback->Init()) {
        return Bzip2Decompressor::kOutOfMemory;
    }
    return m_fallback->Skip(m_delivered);
}

int CBZip2::SetPosition(std::uint64_t offset) {
    if (!m_file.Seek(offset)) {
        return Fail(-1, Code(m_file), Msg::SetFilePointerFailed);
    }
    m_start = m_position = offset;
    // A stream already (partly) read starts afresh at the new place.
    if (m_open && m_access == kCodecRead && (m_delivered > 0 || m_streamEnd || m_broken || m_fallback) &&
        !StartReader()) {
        m_broken = true;
        return Fail(-2, ENOMEM, Msg::DecompressFailed);
    }
    return 0;
}

void CBZip2::Release() {
    m_compressor.reset();
    m_reader.reset();
    m_fallback.reset();
}

int CBZip2::Open(const std::string& path, unsigned access) {
    Close();
    m_path = path;
    m_start = m_position = 0;
    m_readLimit = kNoLimit;
    m_sinkError = 0;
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
    m_broken = false;

    if (!(write ? StartCompressor() : StartReader())) {
        Release();
        m_file.Close();
        return Fail(write ? -4 : -5, 0,
                    write ? Msg::OpenCompressedWriteFailed : Msg::OpenCompressedReadFailed);
    }
    m_open = true;
    return 0;
}

bool CBZip2::StartCompressor() {
    m_compressor = CurrentBzip2CompressorFactory()(
        m_level, [this](const std::uint8_t* data, std::size_t length) { return WriteOutput(data, length); });
    return m_compressor != nullptr;
}

// The compressor's sink: the stream goes to the file at its current position,
// or in memory to the caller's vector.
bool CBZip2::WriteOutput(const std::uint8_t* data, std::size_t length) {
    if (m_access == kCodecMemory) {
        try {
            m_memoryOut->insert(m_memoryOut->end(), data, data + length);
        } catch (const std::bad_alloc&) {
            m_sinkError = ENOMEM;
            return false;
        }
        return true;
    }
    if (!m_file.Write(data, length)) {
        m_sinkError = m_file.LastError();
        return false;
    }
    return true;
}

int CBZip2::FailWrite(int result, int compressorResult, Msg message) {
    m_broken = true;
    std::uint32_t code = 0;
    if (compressorResult == Bzip2Compressor::kSinkFailed) {
        code = static_cast<std::uint32_t>(m_sinkError);
    } else if (compressorResult == Bzip2Compressor::kOutOfMemory) {
        code = ENOMEM;
    }
    return Fail(result, code, message);
}

int CBZip2::Write(const void* buffer, std::size_t length) {
    if (!m_open || m_access != kCodecWrite || m_broken) {
        return Fail(-1, 0, Msg::CompressFailed);
    }
    if (int r = m_compressor->Write(buffer, length); r != Bzip2Compressor::kOk) {
        return FailWrite(r == Bzip2Compressor::kSinkFailed ? -3 : -2, r, Msg::CompressFailed);
    }
    return 0;
}

int CBZip2::BeginEncoding(const std::string& path) {
    Close();
    m_path = path;
    m_sinkError = 0;
    m_access = kCodecMemory;
    m_broken = false;
    if (!StartCompressor()) {
        return Fail(-1, 0, Msg::OpenCompressedWriteFailed);
    }
    m_open = true;
    return 0;
}

int CBZip2::Encode(const void* buffer, std::size_t length, ByteVector& out) {
    if (!m_open || m_access != kCodecMemory || m_broken) {
        return Fail(-1, 0, Msg::CompressFailed);
    }
    m_memoryOut = &out;
    const int r = m_compressor->Write(buffer, length);
    m_memoryOut = nullptr;
    return r == Bzip2Compressor::kOk ? 0 : FailWrite(-2, r, Msg::CompressFailed);
}

int CBZip2::FinishEncoding(ByteVector& out) {
    if (!m_open || m_access != kCodecMemory || m_broken) {
        return Fail(-1, 0, Msg::CloseCompressedWriteFailed);
    }
    m_memoryOut = &out;
    const int r = m_compressor->Finish();
    m_memoryOut = nullptr;
    if (r != Bzip2Compressor::kOk) {
        return FailWrite(-2, r, Msg::CloseCompressedWriteFailed);
    }
    m_broken = true; // the stream is complete: nothing more may follow
    return 0;
}

// The parallel reader's and the fallback's input: the file from the stream's
// start on, never past the read limit.
std::ptrdiff_t CBZip2::ReadInput(std::uint8_t* buffer, std::size_t capacity) {
    const std::uint64_t left = m_position < m_readLimit ? m_readLimit - m_position : 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, capacity));
    if (want == 0) {
        return 0;
    }
    const std::int64_t got = m_file.ReadAt(m_position, buffer, want);
    if (got < 0) {
        m_sourceError = m_file.LastError();
        return -1;
    }
    m_position += static_cast<std::uint64_t>(got);
    return static_cast<std::ptrdiff_t>(got);
}

// Reads through the installed reader, or through the library once the stream
// turned out to hold what that reader leaves to it. Returns 0 or a negative
// result of Bzip2Decompressor's kinds other than kUnsupported.
int CBZip2::ReadStream(void* buffer, std::size_t capacity, std::size_t& delivered) {
    if (!m_fallback) {
        const int r = m_reader->Read(buffer, capacity, &delivered);
        if (r != Bzip2Decompressor::kUnsupported) {
            return r;
        }
        delivered = 0;
        if (int fallback = StartFallback(); fallback != Bzip2Decompressor::kOk) {
            return fallback;
        }
    }
    return m_fallback->Read(buffer, capacity, &delivered);
}

int CBZip2::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (!m_open || m_access != kCodecRead || m_broken) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    if (m_streamEnd) {
        return 0;
    }
    std::size_t got = 0;
    if (int r = ReadStream(buffer, capacity, got); r != 0) {
        m_broken = true;
        switch (r) {
        case Bzip2Decompressor::kSourceFailed:
            return Fail(-2, static_cast<std::uint32_t>(m_sourceError), Msg::DecompressFailed);
        case Bzip2Decompressor::kTruncated:
            return Fail(-4, 0, Msg::DecompressFailed);
        case Bzip2Decompressor::kOutOfMemory:
            return Fail(-5, ENOMEM, Msg::DecompressFailed);
        default:
            return Fail(-3, 0, Msg::DecompressFailed);
        }
    }
    m_delivered += got;
    m_streamEnd = got < capacity;
    delivered = got;
    return 0;
}

int CBZip2::CheckEnd() {
    if (!m_open || m_access != kCodecRead) {
        return Fail(-1, 0, Msg::DecompressFailed);
    }
    if (!m_streamEnd) {
        // Decode on until the end-of-stream marker, which must come before any
        // more data: this also checks the last block's and the stream's checksums.
        std::uint8_t extra = 0;
        std::size_t got = 0;
        if (Read(&extra, 1, got) != 0) {
            return -2;
        }
        if (got != 0 || !m_streamEnd) {
            m_broken = true;
            return Fail(-3, 0, Msg::DecompressFailed);
        }
    }
    // The stream must also fill its region: bytes after its end are damage, as
    // they are after the last block of an RLE stream.
    const Bzip2Decompressor* reader =
        m_fallback ? static_cast<const Bzip2Decompressor*>(m_fallback.get()) : m_reader.get();
    const std::optional<std::uint64_t> used = reader ? reader->StreamBytes() : std::nullopt;
    if (used && m_readLimit != kNoLimit && m_start + *used != m_readLimit) {
        m_broken = true;
        return Fail(-4, 0, Msg::DecompressFailed);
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
    if (m_access == kCodecWrite && !m_broken) {
        // The last blocks, the end-of-stream marker and the stream checksum.
        if (int r = m_compressor->Finish(); r != Bzip2Compressor::kOk) {
            result = FailWrite(-1, r, Msg::CloseCompressedWriteFailed);
        }
    }
    Release();
    if (!m_file.Close() && result == 0) {
        const bool write = m_access == kCodecWrite;
        result = Fail(write ? -2 : -4, Code(m_file),
                      write ? Msg::CloseWriteStreamFailed : Msg::CloseReadStreamFailed);
    }
    return result;
}
