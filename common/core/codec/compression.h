// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/util/bytevector.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

// A codec of the data region of a compressed image file. It opens the image file
// by name with a handle of its own, is placed at the start of the data region, and
// from then on only compresses or decompresses the blocks handed to it.
//
// Writing: SetLevel, Open(path, kCodecWrite), SetPosition(data start), Write...,
// Close. Reading: Open(path, kCodecRead), SetPosition(data start), optionally
// SetReadLimit(data end), Read..., Close.
//
// Encoding in memory: BeginEncoding, Encode..., FinishEncoding, Close. The codec
// then touches no file: it appends the stream's bytes to the caller's vector, and
// the caller writes them where they belong. The bytes are exactly those Write and
// Close would write for the same input. This lets a transfer compress on one
// thread while another writes.
//
// Every operation returns 0 on success or a negative number, with the text in
// Error(); the image file object copies that text into its own record.
class CCompression {
public:
    // Access modes of Open (bits; both at once is refused).
    static constexpr unsigned kCodecRead = 1;
    static constexpr unsigned kCodecWrite = 2;
    // The mode of a codec started by BeginEncoding.
    static constexpr unsigned kCodecMemory = 4;
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    CCompression() = default;
    virtual ~CCompression() = default;
    CCompression(const CCompression&) = delete;
    CCompression& operator=(const CCompression&) = delete;

    // Moves the codec's file position to `offset` bytes from the file's start.
    virtual int SetPosition(std::uint64_t offset) = 0;
    virtual void SetLevel(int level) { m_level = level; }
    int Level() const { return m_level; }
    // "bzip2" or "RLE": the name recorded as COMPRESSIONALGORITHM.
    virtual const char* GetName() const = 0;
    virtual int Open(const std::string& path, unsigned access) = 0;
    // Closing a codec that is not open succeeds and does nothing.
    virtual int Close() = 0;
    // Compresses `length` bytes and appends them to the stream.
    virtual int Write(const void* buffer, std::size_t length) = 0;
    // Decompresses up to `capacity` bytes; `delivered` is how many came.
    virtual int Read(void* buffer, std::size_t capacity, std::size_t& delivered) = 0;

    // Starts a stream in memory; `path` names the file in messages only.
    virtual int BeginEncoding(const std::string& path) = 0;
    // Compresses `length` bytes, appending what the stream gets for them to `out`
    // (possibly nothing yet: a codec may hold input back until its block is full).
    virtual int Encode(const void* buffer, std::size_t length, ByteVector& out) = 0;
    // Appends the rest of the stream to `out`; Close releases the codec after it.
    virtual int FinishEncoding(ByteVector& out) = 0;

    // Reading never goes past this file offset: the end of the data region, so
    // that a stream cut short is reported instead of running on into the XML
    // sections that follow it. Default: the end of the file.
    void SetReadLimit(std::uint64_t end) { m_readLimit = end; }
    // Confirms, after the last expected byte was read, that the stream is whole
    // and ends there: a bzip2 stream must reach its end-of-stream marker (whose
    // checksums are verified on the way) and, where its reader can tell, end at
    // the read limit; an RLE stream must end at the read limit.
    virtual int CheckEnd() = 0;

    bool IsOpen() const { return m_open; }
    const CErrorInfo& Error() const { return m_error; }

protected:
    // Stores the common failure text for `path`: `code` is the errno value, 0 when
    // the codec found the fault itself.
    int Fail(int result, std::uint32_t code, Msg message) {
        m_error.SetError(code, message, m_path);
        return result;
    }

    CErrorInfo m_error;
    std::string m_path;
    unsigned m_access = 0;
    bool m_open = false;
    int m_level = 0;
    std::uint64_t m_readLimit = kNoLimit;
};
