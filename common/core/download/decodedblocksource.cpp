// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/decodedblocksource.h"

#include "core/format/progresscounter.h"

#include <algorithm>
#include <utility>

// A zero sector size becomes 512, so the whole-sector test in Fill never divides by zero; the stop
// callback may be empty and the counter may be null, and both are checked before each use.
DecodedBlockSource::DecodedBlockSource(std::string path, SourceFormat format, std::uint64_t limit,
                                       bool toTheEnd, std::uint32_t sectorSize,
                                       std::function<bool()> stopRequested, ProgressCounter* counter)
    : m_path(std::move(path)), m_format(format), m_limit(limit), m_toTheEnd(toTheEnd),
      m_sectorSize(sectorSize == 0 ? 512 : sectorSize), m_stopRequested(std::move(stopRequested)),
      m_counter(counter) {}

DecodedBlockSource::~DecodedBlockSource() = default;

int DecodedBlockSource::Open() {
    m_stream = MakeDecodedStream(m_format);
    // A null stream means the factory offers no decoder for this format; the text names the file
    // and the format, with no system code.
    if (!m_stream) {
        m_error.SetError(0, Msg::DecoderUnavailable, m_path, SourceFormatName(m_format));
        return -1;
    }
    // A failing decoder keeps its own text, which is copied here so Error() shows why it refused
    // the file.
    if (m_stream->Open(m_path) != 0) {
        m_error = m_stream->Error();
        return -2;
    }
    return 0;
}

void DecodedBlockSource::Install(BlockPipeline::Stages& stages) {
    // The stage captures this, so the source must outlive every pipeline run that calls it.
    stages.source = [this](TransferChunk& chunk) { return Fill(chunk); };
}

// Calls the decoder until `length` bytes have arrived or it delivers 0, which means the end of the
// data; so `got` falls short only at the end.
int DecodedBlockSource::ReadFull(std::uint8_t* buffer, std::size_t length, std::size_t& got) {
    got = 0;
    while (got < length) {
        std::size_t n = 0;
        if (m_stream->Read(buffer + got, length - got, n) != 0) {
            m_error = m_stream->Error();
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return 0;
}

// The limit is reached: the data must end here.
int DecodedBlockSource::CheckEnd() {
    // One byte past the limit: 0 bytes back means the data end exactly there and the decoder has
    // run its end checks; any byte back means the image goes on past the limit.
    std::uint8_t probe = 0;
    std::size_t got = 0;
    if (ReadFull(&probe, 1, got) != 0) {
        return -3;
    }
    if (got != 0) {
        m_overflowed = true;
        return -4;
    }
    return 0;
}

void DecodedBlockSource::Guess() {
    // Only guesses when the decoder knows no size, and only when there is a counter to tell.
    if (!m_counter || m_stream->Size()) {
        return;
    }
    const std::uint64_t consumed = m_stream->InputConsumed();
    const std::uint64_t size = m_stream->InputSize();
    if (consumed == 0 || size == 0) {
        return;
    }
    // Scales what was delivered by the share of the compressed file read so far: 400 MB delivered
    // after 100 MB of a 250 MB file gives 1000 MB, then capped at the limit and never below what
    // was already delivered.
    const double whole =
        static_cast<double>(m_offset) * static_cast<double>(size) / static_cast<double>(consumed);
    const auto guess = static_cast<std::uint64_t>(std::min(whole, static_cast<double>(m_limit)));
    m_counter->SetTotal(std::max(guess, m_offset));
}

int DecodedBlockSource::Fill(TransferChunk& chunk) {
    // m_ended keeps every later call at kEnded once the end or the limit has been seen, without
    // asking the decoder again.
    if (m_ended || (m_stopRequested && m_stopRequested())) {
        return BlockPipeline::kEnded;
    }
    if (m_offset >= m_limit) {
        m_ended = true;
        if (m_toTheEnd) {
            if (int rc = CheckEnd(); rc != 0) {
                return rc;
            }
        }
        return BlockPipeline::kEnded;
    }
    // Never asks past the limit: with 4 MiB left and a 1 MiB chunk, 1 MiB is read; with 64 KiB
    // left, 64 KiB.
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.capacity, m_limit - m_offset));
    std::size_t got = 0;
    if (ReadFull(chunk.data, length, got) != 0) {
        return -1;
    }
    if (got % m_sectorSize != 0) {
        // Only the last piece can be short: the image ends inside a sector.
        m_error.SetError(0, Msg::NotWholeSectors, m_path, m_offset + got, m_sectorSize);
        return -2;
    }
    // An empty read is the end of the data; the counter's total becomes the exact size delivered,
    // replacing any guess.
    if (got == 0) {
        m_ended = true;
        if (m_counter) {
            m_counter->SetTotal(m_offset);
        }
        return BlockPipeline::kEnded;
    }
    chunk.offset = m_offset;
    chunk.length = got;
    m_offset += got;
    Guess();
    return BlockPipeline::kFilled;
}
