// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoderfixture.h"

#include "core/download/downloaddecoders.h"
#include "platform/file.h"

#include <cstdlib>

// Makes the same bytes on every run, in 64 KiB stretches that cycle zeros, text, noise: (at /
// 65536) % 3 picks the kind, so byte 70000 lies in stretch 1 (text) and byte 140000 in stretch 2
// (noise).
Bytes MixedImage(std::size_t size) {
    Bytes data(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    static constexpr char kWords[] = "the disk image holds a file system with files of text and programs ";
    for (std::size_t at = 0; at < size; ++at) {
        const std::size_t stretch = (at / 65536) % 3;
        if (stretch == 0) {
            data[at] = 0;
        } else if (stretch == 1) {
            // The text index mixes in at / 97 so the words do not simply repeat; sizeof(kWords) -
            // 1 leaves out the terminating NUL, so text stretches hold no zero bytes.
            data[at] = static_cast<std::uint8_t>(kWords[(at * 7 + at / 97) % (sizeof(kWords) - 1)]);
        } else {
            // A xorshift step of the 64-bit state; only bits 24 to 31 become the byte. The state
            // carries across noise stretches, so each one differs from the last.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            data[at] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return data;
}

// Any nonzero status from std::system, including a shell that could not be started, counts as
// failure.
bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Stops at the first failing Open or Read and keeps what came before it in result.data; `chunks`
// must not be empty, as the request size is taken modulo its length.
DecodeResult DecodeFile(DecodedStream& stream, const std::string& path,
                        const std::vector<std::size_t>& chunks) {
    DecodeResult result;
    result.openResult = stream.Open(path);
    if (result.openResult != 0) {
        result.error = stream.Error().Text;
        return result;
    }
    Bytes buffer;
    for (std::size_t i = 0;; ++i) {
        // With {1u << 20, 4097, 65536, 3} the fifth request is 1u << 20 again.
        const std::size_t chunk = chunks[i % chunks.size()];
        buffer.resize(chunk);
        std::size_t got = 0;
        result.readResult = stream.Read(buffer.data(), chunk, got);
        if (result.readResult != 0) {
            result.error = stream.Error().Text;
            return result;
        }
        result.data.insert(result.data.end(), buffer.begin(),
                           buffer.begin() + static_cast<std::ptrdiff_t>(got));
        if (got == 0) {
            return result;
        }
        // A short read must be the last one that delivers data; -999 marks data after it when the
        // extra read did not itself fail.
        if (got < chunk) {
            // Short only at the end: the next request must deliver nothing.
            std::size_t more = 0;
            result.readResult = stream.Read(buffer.data(), chunk, more);
            if (result.readResult != 0 || more != 0) {
                result.error = "data after a short read";
                result.readResult = result.readResult != 0 ? result.readResult : -999;
            }
            return result;
        }
    }
}

// Picks the decoder the probed bytes call for; -1000 means the file could not be opened or probed,
// -1001 that the format has no decoder.
DecodeResult DecodeFile(const std::string& path, const std::vector<std::size_t>& chunks) {
    platform::File file;
    SourceFormat format = SourceFormat::Raw;
    CErrorInfo error;
    if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting) ||
        ProbeSourceFormat(file, path, format, error) != 0) {
        DecodeResult failed;
        failed.openResult = -1000;
        failed.error = "cannot probe " + path;
        return failed;
    }
    std::unique_ptr<DecodedStream> stream = MakeDownloadDecoder(format);
    if (!stream) {
        DecodeResult failed;
        failed.openResult = -1001;
        failed.error = "no decoder for " + path;
        return failed;
    }
    return DecodeFile(*stream, path, chunks);
}
