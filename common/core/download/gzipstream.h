// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/download/filedecodedstream.h"

#include <memory>

struct inflate_state;

// A gzip file of one member or several concatenated, inflated with ISA-L's
// decoder (about as fast as libdeflate and three times zlib here, and unlike
// libdeflate it decodes a stream piece by piece). Each member's CRC-32 and size
// are checked at its end.
//
// The size: gzip records only the last member's size modulo 4 GiB (ISIZE). It
// is taken as the size when exactly one value with those low 32 bits lies
// between what the file's length allows at the least (stored blocks) and at
// the most (deflate's 1032:1), and withdrawn when a second member begins.
// Bytes after the last member that do not begin another one are ignored, as
// gzip itself does.
class GzipStream final : public FileDecodedStream {
public:
    GzipStream();
    ~GzipStream() override;

    int Open(const std::string& path) override;
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    std::optional<std::uint64_t> Size() const override { return m_size; }

    // The size the trailer's ISIZE stands for in a file of `fileSize` bytes, when
    // only one value fits.
    static std::optional<std::uint64_t> SizeFromTrailer(std::uint32_t isize, std::uint64_t fileSize);

private:
    int ReadTrailerSize();
    // After a member has ended: 1 when another one follows (the decoder is
    // reset for it), 0 at the end of the data, or a failure.
    int NextMember();

    std::unique_ptr<inflate_state> m_state;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
};
