// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/filedecodedstream.h"

#include "core/format/valueformatter.h"

#include <cstring>

// Resets every position and the end flag so one object can be opened again; the recorded size is
// not touched here and is left to each decoder.
int FileDecodedStream::OpenInput(const std::string& path) {
    m_path = path;
    m_delivered = 0;
    m_inPos = m_inLen = 0;
    m_inputBase = 0;
    m_inputEnd = false;
    if (!m_file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        m_error.SetError(static_cast<std::uint32_t>(m_file.LastError()), Msg::OpenFailed, path);
        return -1;
    }
    const std::int64_t size = m_file.Size();
    if (size < 0) {
        m_error.SetError(static_cast<std::uint32_t>(m_file.LastError()), Msg::GetFileSizeFailed, path);
        return -1;
    }
    m_fileSize = static_cast<std::uint64_t>(size);
    m_file.AdviseSequential();
    // The buffer is sized once per open; RefillInput reads only into the free part behind the held
    // bytes.
    m_in.resize(kInputChunk);
    return 0;
}

int FileDecodedStream::RefillInput() {
    // Compacts first: with m_inPos 600 and m_inLen 1000 the 400 unconsumed bytes move to the front
    // and m_inputBase grows by 600, so InputOffset still names the same file offset.
    if (m_inPos > 0) {
        std::memmove(m_in.data(), m_in.data() + m_inPos, m_inLen - m_inPos);
        m_inputBase += m_inPos;
        m_inLen -= m_inPos;
        m_inPos = 0;
    }
    // Reads nothing once the file has ended or while the buffer is full of unconsumed bytes.
    if (m_inputEnd || m_inLen == m_in.size()) {
        return 0;
    }
    const std::int64_t n = m_file.Read(m_in.data() + m_inLen, m_in.size() - m_inLen);
    if (n < 0) {
        return FailRead(-1, m_file.LastError());
    }
    m_inLen += static_cast<std::size_t>(n);
    // Only a read of 0 bytes marks the end of the file.
    m_inputEnd = n == 0;
    return 0;
}

int FileDecodedStream::FailTruncated(int result) {
    m_error.SetError(0, Msg::CompressedTruncated, m_path, SourceFormatName(m_format));
    return result;
}

int FileDecodedStream::FailCorrupt(int result) {
    m_error.SetError(0, Msg::CompressedCorrupt, m_path, SourceFormatName(m_format));
    return result;
}

int FileDecodedStream::FailSize(int result, std::uint64_t decoded, std::uint64_t recorded) {
    m_error.SetError(0, Msg::CompressedSizeDiffers, m_path, CValueFormatter::ByteCount(decoded),
                     CValueFormatter::ByteCount(recorded));
    return result;
}

int FileDecodedStream::FailRead(int result, int code) {
    m_error.SetError(static_cast<std::uint32_t>(code), Msg::ReadFromFailed, m_path);
    return result;
}

// Adds to the running total first, so the check covers everything delivered since Open; -20 (past
// the size) and -21 (short at the end) tell the two failures apart.
int FileDecodedStream::CheckDelivery(std::size_t got) {
    m_delivered += got;
    if (m_size && m_delivered > *m_size) {
        return FailSize(-20, m_delivered, *m_size);
    }
    return 0;
}

// With no recorded size any end passes.
int FileDecodedStream::CheckEnd() {
    if (m_size && m_delivered != *m_size) {
        return FailSize(-21, m_delivered, *m_size);
    }
    return 0;
}
