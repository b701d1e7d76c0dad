// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/compression.h"
#include "platform/file.h"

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
class CRLE : public CCompression {
public:
    static constexpr std::size_t kHeaderSize = 8;

    CRLE() { m_level = 1; }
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
    int BeginEncoding(const std::string& path) override;
    // Appends one block: its header and its encoding.
    int Encode(const void* buffer, std::size_t length, ByteVector& out) override;
    int FinishEncoding(ByteVector& out) override;

    // The stored form of one block (header and encoding) appended to `out`; false
    // when the block is too large for the 32-bit length field.
    static bool EncodeBlock(const void* buffer, std::size_t length, ByteVector& out);

    // Reading blocks undecoded, for decoding several at once elsewhere: the next
    // block's stored form (header and encoding) into `block`. Returns 0 for a
    // block, 1 when the stream stands at its read limit (no block left), or a
    // failure (a header or block that does not fit, as for Read with `capacity`).
    int ReadStored(ByteVector& block, std::size_t capacity);
    // Decodes one stored form into `buffer` of `capacity` bytes: the decoded
    // length, or -1 when the block is corrupt. Holds no state: any thread, any order.
    static std::int64_t DecodeStored(const ByteVector& block, void* buffer, std::size_t capacity);

private:
    bool Reserve(std::size_t size);
    void FreeWork();

    platform::File m_file;
    std::unique_ptr<std::uint8_t[]> m_work; // header and encoded block; reused for the stream
    std::size_t m_workSize = 0;
    std::uint64_t m_position = 0; // file offset of the next block when reading
};
