// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/image/sourceformat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The uncompressed bytes of a compressed file (a downloaded disk image), read
// from its start to its end in one pass.
//
// Open(path), then Read... until it delivers nothing. Every checksum the format
// carries is checked on the way, and a stream that is cut short or damaged ends
// in a failure, never in a short read that looks like its end. Where the format
// records the uncompressed size, Size() gives it after Open, and the stream then
// also fails when the data run out before that size or go on past it.
//
// Every call returns 0 or a negative number, with the text in Error(). One
// thread at a time; the decoder may keep threads of its own.
class DecodedStream {
public:
    DecodedStream() = default;
    virtual ~DecodedStream() = default;
    DecodedStream(const DecodedStream&) = delete;
    DecodedStream& operator=(const DecodedStream&) = delete;

    virtual int Open(const std::string& path) = 0;
    // Up to `capacity` bytes; fewer only at the end of the data, after every
    // check has passed; 0 there.
    virtual int Read(void* buffer, std::size_t capacity, std::size_t& delivered) = 0;

    // The uncompressed size as the file records it. A size that later turns out
    // to cover only part of the data (a gzip or zstd file of several members
    // records the last one's) is withdrawn when the next member begins: nothing
    // is then known until the end.
    virtual std::optional<std::uint64_t> Size() const = 0;

    // The name of the image inside an archive; empty for a plain stream.
    virtual std::string InnerName() const { return {}; }

    // Bytes delivered so far.
    std::uint64_t Delivered() const { return m_delivered; }
    // How far the compressed file has been read, and its size: for a guess at
    // the whole where no size is recorded.
    virtual std::uint64_t InputConsumed() const = 0;
    virtual std::uint64_t InputSize() const = 0;
    const CErrorInfo& Error() const { return m_error; }

protected:
    CErrorInfo m_error;
    std::uint64_t m_delivered = 0;
};

// Makes a decoder for a compressed format, or nullptr when this program has
// none for it (the stub writes only its own image and carries no decoders).
using DecodedStreamFactory = std::unique_ptr<DecodedStream> (*)(SourceFormat format);

// The factory image files decode raw images with from now on; nullptr (the
// default) for none. Called once at start-up, before any image is opened.
void SetDecodedStreamFactory(DecodedStreamFactory factory);
std::unique_ptr<DecodedStream> MakeDecodedStream(SourceFormat format);
