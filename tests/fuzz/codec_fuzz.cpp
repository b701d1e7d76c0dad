// SPDX-License-Identifier: GPL-3.0-or-later
// The compressed data regions: RLE blocks decoded from memory (the vector path
// against the plain word path, and every encoding decoding back to its input),
// and RLE and bzip2 streams read through their codecs from a file, as the image
// file object reads them.
#include "fuzzsupport.h"

#include "core/codec/bzip2.h"
#include "core/codec/rle.h"
#include "core/codec/rlecoding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The most a stream target decodes from one input (see the image targets).
constexpr std::uint64_t kMaxDecodedBytes = 4u << 20;

// Reads a codec's stream from the start of the file to its end as the image
// file object does: requests of one size until the stream ends, then the check
// that it ends whole where the data region ends.
void ReadStream(CCompression& codec, const std::string& path, std::uint64_t size, std::size_t capacity) {
    FUZZ_CHECK(codec.Open(path, CCompression::kCodecRead) == 0);
    FUZZ_CHECK(codec.SetPosition(0) == 0);
    codec.SetReadLimit(size);
    const bool rle = std::strcmp(codec.GetName(), "RLE") == 0;
    std::vector<std::uint8_t> buffer(capacity);
    std::uint64_t total = 0;
    std::uint64_t requests = 0;
    for (;;) {
        std::size_t got = 0;
        if (codec.Read(buffer.data(), buffer.size(), got) != 0) {
            FUZZ_CHECK(!codec.Error().Text.empty());
            break;
        }
        FUZZ_CHECK(got <= buffer.size());
        total += got;
        ++requests;
        if (total >= kMaxDecodedBytes) {
            break;
        }
        if (rle) {
            // Every block takes at least its header from the stream.
            FUZZ_CHECK(requests <= size / CRLE::kHeaderSize);
            if (codec.CheckEnd() == 0) {
                break;
            }
        } else if (got < buffer.size()) {
            if (codec.CheckEnd() != 0) {
                FUZZ_CHECK(!codec.Error().Text.empty());
            }
            break;
        }
    }
    FUZZ_CHECK(codec.Close() == 0);
}

} // namespace

// One RLE block in memory. The first two bytes give the output capacity; the
// rest is the encoded block. Both decoders must agree byte for byte, and what
// the input encodes to must decode back to it.
DRAVELON_FUZZ_TARGET(rle_coding) {
    fuzz::Input input(data, size);
    const auto capacity = static_cast<std::size_t>(fuzz::TakeLe(input, 2));
    std::vector<std::uint8_t> fast(capacity + 1, 0xA5);
    std::vector<std::uint8_t> plain(capacity + 1, 0xA5);
    const std::int64_t n = RleDecode(input.data(), input.size(), fast.data(), capacity);
    const std::int64_t m = rle_detail::DecodeWords(input.data(), input.size(), plain.data(), capacity);
    FUZZ_CHECK(n == m);
    FUZZ_CHECK(n <= static_cast<std::int64_t>(capacity));
    if (n >= 0) {
        FUZZ_CHECK(std::equal(fast.begin(), fast.begin() + n, plain.begin()));
    }
    FUZZ_CHECK(fast[capacity] == 0xA5 && plain[capacity] == 0xA5);

    std::vector<std::uint8_t> encoded(RleEncodeBound(input.size()));
    std::vector<std::uint8_t> encodedWords(RleEncodeBound(input.size()));
    const std::size_t e = RleEncode(input.data(), input.size(), encoded.data());
    const std::size_t w = rle_detail::EncodeWords(input.data(), input.size(), encodedWords.data());
    FUZZ_CHECK(e == w && e <= RleMaxEncodedSize(input.size()));
    FUZZ_CHECK(
        std::equal(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(e), encodedWords.begin()));
    // The 16-byte encoder, which serves where the program's own cannot run.
    std::vector<std::uint8_t> encoded128(RleEncodeBound(input.size()));
    const std::size_t v = rle_detail::EncodeVector128(input.data(), input.size(), encoded128.data());
    FUZZ_CHECK(v == w && std::equal(encoded128.begin(), encoded128.begin() + static_cast<std::ptrdiff_t>(v),
                                    encodedWords.begin()));
    std::vector<std::uint8_t> decoded(input.size());
    FUZZ_CHECK(RleDecode(encoded.data(), e, decoded.data(), decoded.size()) ==
               static_cast<std::int64_t>(input.size()));
    FUZZ_CHECK(std::equal(decoded.begin(), decoded.end(), input.begin()));
    return 0;
}

// An RLE stream in a file. The first two bytes give the request size; the rest
// is the stream.
DRAVELON_FUZZ_TARGET(rle_stream) {
    fuzz::Input input(data, size);
    const auto capacity = static_cast<std::size_t>(fuzz::TakeLe(input, 2)) + 1;
    const std::string path = fuzz::WriteScratchFile("stream.rle", input);
    CRLE codec;
    ReadStream(codec, path, input.size(), capacity);
    return 0;
}

// A bzip2 stream in a file, read in requests of 64 KiB.
DRAVELON_FUZZ_TARGET(bzip2_stream) {
    const std::string path = fuzz::WriteScratchFile("stream.bz2", {data, size});
    CBZip2 codec;
    ReadStream(codec, path, size, 64u << 10);
    return 0;
}
