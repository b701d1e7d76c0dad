// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/decodedstream.h"
#include "core/transfer/blockpipeline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ProgressCounter;

// A compressed raw image as the source of a transfer: its decoded bytes in
// blocks, read on the pipeline's reading thread while the target writes the
// blocks before (the xz and bzip2 decoders decode on further threads of their
// own).
//
// At most `limit` bytes are delivered. With `toTheEnd` the limit is meant to
// take the data to their end (the whole image, or as much of an image of
// unknown size as the disk holds): once it is reached, the decoder is asked
// for one more byte, so that its last checks run, and data that go on past the
// limit are a failure (the image does not fit). Without it the limit is a part
// of the image (its used sectors) and the rest is not decoded.
//
// A stream that ends in the middle of a sector fails. Where the format records
// no size, `counter` gets a guess at the total from how far the compressed file
// has been read. Failures leave their text in Error().
class DecodedBlockSource {
public:
    DecodedBlockSource(std::string path, SourceFormat format, std::uint64_t limit, bool toTheEnd,
                       std::uint32_t sectorSize, std::function<bool()> stopRequested,
                       ProgressCounter* counter = nullptr);
    ~DecodedBlockSource();

    // Opens the decoder: 0, or a negative number with the text.
    int Open();
    void Install(BlockPipeline::Stages& stages);
    int Fill(TransferChunk& chunk);

    std::uint64_t Delivered() const { return m_offset; }
    // True when the last failure was data beyond the limit.
    bool Overflowed() const { return m_overflowed; }
    const CErrorInfo& Error() const { return m_error; }

private:
    int ReadFull(std::uint8_t* buffer, std::size_t length, std::size_t& got);
    int CheckEnd();
    void Guess();

    std::string m_path;
    SourceFormat m_format;
    std::uint64_t m_limit;
    bool m_toTheEnd;
    std::uint32_t m_sectorSize;
    std::function<bool()> m_stopRequested;
    ProgressCounter* m_counter;
    std::unique_ptr<DecodedStream> m_stream;
    std::uint64_t m_offset = 0;
    bool m_ended = false;
    bool m_overflowed = false;
    CErrorInfo m_error;
};
