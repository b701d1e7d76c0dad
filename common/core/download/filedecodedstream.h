// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/decodedstream.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The common part of the decoders that read a compressed file from start to
// end: the file, a buffer of its bytes not yet decoded, and the failure texts.
class FileDecodedStream : public DecodedStream {
public:
    explicit FileDecodedStream(SourceFormat format) : m_format(format) {}

    std::uint64_t InputConsumed() const override { return InputOffset(); }
    std::uint64_t InputSize() const override { return m_fileSize; }

protected:
    // Bytes read from the file at a time.
    static constexpr std::size_t kInputChunk = 1u << 20;

    // Opens the file for reading from its start: 0, or -1 with the text.
    int OpenInput(const std::string& path);
    // Moves the bytes not yet consumed to the buffer's front and reads more
    // behind them: 0 (InputEnded() tells whether the file had no more), or -1
    // with the text.
    int RefillInput();
    bool InputEnded() const { return m_inputEnd; }
    std::uint64_t FileSize() const { return m_fileSize; }
    // The file offset of the first byte not yet consumed.
    std::uint64_t InputOffset() const { return m_inputBase + m_inPos; }

    // The failures every decoder reports: the file ends early, the data are
    // damaged, or they decode to another size than the file records.
    int FailTruncated(int result);
    int FailCorrupt(int result);
    int FailSize(int result, std::uint64_t decoded, std::uint64_t recorded);
    int FailRead(int result, int code);

    // Counts a delivery and checks it against the recorded size: data that go
    // on past it are a failure.
    int CheckDelivery(std::size_t got);
    // At the end of the data: a recorded size must have been reached exactly.
    int CheckEnd();

    SourceFormat m_format;
    std::string m_path;
    platform::File m_file;
    std::vector<std::uint8_t> m_in;
    std::size_t m_inPos = 0; // first byte not yet consumed
    std::size_t m_inLen = 0; // bytes held
    std::optional<std::uint64_t> m_size;

private:
    std::uint64_t m_inputBase = 0; // file offset of m_in[0]
    std::uint64_t m_fileSize = 0;
    bool m_inputEnd = false;
};
