// SPDX-License-Identifier: GPL-3.0-or-later
// Downloaded disk images of each compressed format, read from a file on disk
// through their decoder as the write does: the decoder opens the file, and its
// data are read to their end in blocks of the sizes the input's first bytes
// choose. A decoder may refuse the file or fail on the way, with a text; it
// must never deliver more than it said the file holds, nor report a short
// block that is not its end.
#include "core/download/downloaddecoders.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <vector>

namespace {

// The most data one input may deliver: a few bytes of a compressed file can
// stand for gigabytes of zeros, and the reading loop is the same after the
// first blocks.
constexpr std::uint64_t kMaxDataBytes = 16u << 20;

int ReadDownload(fuzz::Input input, SourceFormat format, const char* name) {
    // Requests of 1 to 256 KiB, chosen by the input.
    const std::size_t block = static_cast<std::size_t>(fuzz::TakeLe(input, 2) % (256u << 10)) + 1;
    const std::string path = fuzz::WriteScratchFile(name, input);
    std::unique_ptr<DecodedStream> stream = MakeDownloadDecoder(format);
    FUZZ_CHECK(stream != nullptr);
    if (stream->Open(path) != 0) {
        FUZZ_CHECK(!stream->Error().Text.empty());
        return 0;
    }
    const std::optional<std::uint64_t> size = stream->Size();
    std::vector<std::uint8_t> buffer(block);
    std::uint64_t total = 0;
    bool ended = false;
    while (total < kMaxDataBytes) {
        std::size_t got = 0;
        if (stream->Read(buffer.data(), buffer.size(), got) != 0) {
            FUZZ_CHECK(!stream->Error().Text.empty());
            return 0;
        }
        FUZZ_CHECK(got <= buffer.size());
        FUZZ_CHECK(!ended || got == 0); // nothing after a short read
        total += got;
        ended = got < buffer.size();
        if (got == 0) {
            break;
        }
    }
    FUZZ_CHECK(stream->Delivered() == total);
    // A size still recorded at the end is the size delivered; before the end,
    // no more than it.
    if (size && stream->Size()) {
        FUZZ_CHECK(total <= *size);
        FUZZ_CHECK(!ended || total == *size);
    }
    return 0;
}

} // namespace

DRAVELON_FUZZ_TARGET(download_xz) {
    return ReadDownload(fuzz::Input(data, size), SourceFormat::Xz, "download.img.xz");
}

DRAVELON_FUZZ_TARGET(download_gzip) {
    return ReadDownload(fuzz::Input(data, size), SourceFormat::Gzip, "download.img.gz");
}

DRAVELON_FUZZ_TARGET(download_zstd) {
    return ReadDownload(fuzz::Input(data, size), SourceFormat::Zstd, "download.img.zst");
}

DRAVELON_FUZZ_TARGET(download_bzip2) {
    return ReadDownload(fuzz::Input(data, size), SourceFormat::Bzip2, "download.img.bz2");
}

DRAVELON_FUZZ_TARGET(download_zip) {
    return ReadDownload(fuzz::Input(data, size), SourceFormat::Zip, "download.zip");
}
