// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/compression.h"
#include "platform/file.h"

#include <memory>

// The bzip2 codec: the whole data region is one standard bzip2 stream (level 9
// gives 900 000-byte blocks), byte for byte what the bzip2 tool writes for the
// same data, so `bzip2 -d` can unpack it. Built on libbz2's buffer calls over our
// own file handle.
//
// Writing appends: Open places the codec at the file's end, which is the data
// start when the image file object opens it. Reading delivers fewer bytes than
// asked only where the stream ends; a stream that stops before its end-of-stream
// marker, or whose checksums do not match, fails with the decompression message
// and delivers nothing from the failing request.
class CBZip2 : public CCompression {
public:
    static constexpr std::size_t kBufferSize = 1u << 20;

    CBZip2();
    ~CBZip2() override;

    int SetPosition(std::uint64_t offset) override;
    const char* GetName() const override { return "bzip2"; }
    int Open(const std::string& path, unsigned access) override;
    int Close() override;
    int Write(const void* buffer, std::size_t length) override;
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    int CheckEnd() override;
    int BeginEncoding(const std::string& path) override;
    int Encode(const void* buffer, std::size_t length, ByteVector& out) override;
    int FinishEncoding(ByteVector& out) override;

    // The last libbz2 result code (BZ_OK and friends).
    int LastLibraryError() const { return m_lastError; }

private:
    int Flush(std::size_t count);
    // Runs the compressor with `action` over the pending input, appending its
    // output to `out`, until it has taken all input (BZ_RUN) or ended the stream.
    int CompressInto(int action, ByteVector& out);
    int Refill();
    void Release();

    platform::File m_file;
    struct Stream; // libbz2's stream state, which must keep its address while it lives
    std::unique_ptr<Stream> m_state;
    bool m_streamInit = false;
    int m_lastError = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer; // compressed bytes, either direction
    std::uint64_t m_position = 0;             // reading: file offset of the next input byte
    bool m_inputEnd = false;                  // reading: no more input before the limit
    bool m_streamEnd = false;                 // reading: the end-of-stream marker was met
    bool m_broken = false;                    // a failure left the stream unusable
};
