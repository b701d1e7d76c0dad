// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/bzip2compressor.h"
#include "core/codec/bzip2decompressor.h"
#include "core/codec/compression.h"
#include "platform/file.h"

#include <memory>

class Bzip2LibraryDecoder;

// The bzip2 codec: the whole data region is one standard bzip2 stream (level 9
// gives 900 000-byte blocks) that the bzip2 tool, the bzip2 library and any
// other decoder unpack.
//
// Writing goes through the installed Bzip2Compressor (the block-parallel one in
// the main program, the library's otherwise) and appends: Open places the codec
// at the file's end, which is the data start when the image file object opens
// it. Reading goes through the installed Bzip2Decompressor (the block-parallel
// one, which decodes on all cores, in both programs; the library's otherwise); a
// stream that reader leaves alone (randomised blocks, bzip2 0.9.0) is read
// again from its start by the bzip2 library, which skips what was already
// delivered. Reading delivers fewer bytes than asked only where
// the stream ends, after every checksum has matched; a stream that stops before
// its end-of-stream marker, or whose checksums do not match, fails with the
// decompression message and delivers nothing from the failing request.
class CBZip2 : public CCompression {
public:
    CBZip2();
    ~CBZip2() override;

    int SetPosition(std::uint64_t offset) override;
    const char* GetName() const override { return "bzip2"; }
    int Open(const std::string& path, unsigned access) override;
    int Close() override;
    int Write(const void* buffer, std::size_t length) override;
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    int CheckEnd() override;
    // In memory the installed compressor works as it does for the file: with the
    // parallel one, Encode hands a block to the workers and appends the bytes of
    // the blocks finished before it, in order.
    int BeginEncoding(const std::string& path) override;
    int Encode(const void* buffer, std::size_t length, ByteVector& out) override;
    int FinishEncoding(ByteVector& out) override;

    // Threads of the installed reader; 0 (the default) means one per core.
    void SetThreads(unsigned threads) { m_threads = threads; }

private:
    bool StartReader();
    int StartFallback();
    int ReadStream(void* buffer, std::size_t capacity, std::size_t& delivered);
    std::ptrdiff_t ReadInput(std::uint8_t* buffer, std::size_t capacity);
    bool WriteOutput(const std::uint8_t* data, std::size_t length);
    int FailWrite(int result, int compressorResult, Msg message);
    bool StartCompressor();
    void Release();

    platform::File m_file;
    unsigned m_threads = 0;
    // Writing.
    std::unique_ptr<Bzip2Compressor> m_compressor;
    int m_sinkError = 0;               // errno of the failed file write, or ENOMEM
    ByteVector* m_memoryOut = nullptr; // encoding in memory: where the bytes go
    // Reading.
    std::unique_ptr<Bzip2Decompressor> m_reader;
    std::unique_ptr<Bzip2LibraryDecoder> m_fallback; // once a randomised block was met
    std::uint64_t m_start = 0;                       // file offset of the stream's first byte
    std::uint64_t m_position = 0;                    // file offset of the next compressed byte to read
    std::uint64_t m_delivered = 0;                   // bytes handed to the caller so far
    int m_sourceError = 0;                           // errno of the failed file read
    bool m_streamEnd = false;                        // the end-of-stream marker was met and verified
    bool m_broken = false;                           // a failure left the stream unusable
};
