// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/compression.h"
#include "core/codec/rlereadahead.h"
#include "platform/file.h"

#include <deque>
#include <memory>

// The program's own run-length codec. The stream is a sequence of blocks, one
// per Write, with nothing before the first or after the last:
//
//   offset 0  u32 LE  always 1 (readers ignore it)
//   offset 4  u32 LE  N, the length of the encoded block
//   offset 8  N bytes the block, encoded as rlecoding.h describes
//
// One Read consumes exactly one block, whatever its capacity, so readers ask with
// a capacity at least as large as the largest block written.
//
// Reading runs ahead of the caller on a machine with several cores: a few blocks
// are read at once and decoded side by side, then handed out one per Read, in
// order. A block found damaged while reading ahead fails the Read that reaches
// it, not before, so the caller gets every sound block before it, as it would
// reading one block at a time.
class CRLE : public CCompression {
public:
    static constexpr std::size_t kHeaderSize = 8;

    CRLE();
    ~CRLE() override;

    int SetPosition(std::uint64_t offset) override;
    const char* GetName() const override { return "RLE"; }
    int Open(const std::string& path, unsigned access) override;
    int Close() override;
    int Write(const void* buffer, std::size_t length) override;
    // A block whose N exceeds twice the capacity, or that decodes to more than the
    // capacity, ends inside a triple, or reaches past the read limit is corrupt.
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    int CheckEnd() override;
    // Threads that decode side by side when reading (1: one block at a time on
    // the caller's thread). The number of cores unless set.
    void SetDecodeThreads(unsigned threads) { m_decodeThreads = threads == 0 ? 1 : threads; }
    int BeginEncoding(const std::string& path) override;
    // Appends one block: its header and its encoding.
    int Encode(const void* buffer, std::size_t length, ByteVector& out) override;
    int FinishEncoding(ByteVector& out) override;

    // The stored form of one block (header and encoding) appended to `out`; false
    // when the block is too large for the 32-bit length field.
    static bool EncodeBlock(const void* buffer, std::size_t length, ByteVector& out);

private:
    bool Reserve(std::size_t size);
    void FreeWork();
    // The block at the file position: its header checked against the capacity
    // and the read limit, its encoded bytes into `out`. 0, or the result to fail with.
    int ReadEncoded(std::size_t capacity, ByteVector& out, std::uint32_t& code);
    int ReadOneBlock(void* buffer, std::size_t capacity, std::size_t& delivered);
    // Reads up to `count` blocks and decodes them side by side.
    int ReadAhead(std::size_t capacity, std::size_t count);
    int ReadFromAhead(void* buffer, std::size_t capacity, std::size_t& delivered);
    int FailRead(int result, std::uint32_t code);

    platform::File m_file;
    std::unique_ptr<std::uint8_t[]> m_work; // header and encoded block when writing; reused
    std::size_t m_workSize = 0;
    std::uint64_t m_position = 0; // file offset of the next block to read from the file
    ByteVector m_readBlock;       // the encoded block when reading one at a time
    std::uint64_t m_consumed = 0; // file offset just past the last block handed out
    unsigned m_decodeThreads;
    std::deque<RleAheadBlock> m_ahead; // read and decoded, not yet handed out
};
