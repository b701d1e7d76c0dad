// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reference sample of the benchmarks: a disk-like byte sequence made of 1 MiB
// blocks that cycle through three textures — zero-filled (empty space), random
// (compressed or encrypted data) and text-like (documents, logs, source code).
// Every block is a pure function of its index, so every run and every benchmark
// sees the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace bench {

inline constexpr std::size_t kSampleBlockSize = std::size_t{1} << 20;
inline constexpr std::size_t kSampleSize = std::size_t{256} << 20;

enum class SampleTexture { Zero, Random, Text };

inline SampleTexture TextureOfBlock(std::size_t index) {
    return static_cast<SampleTexture>(index % 3);
}

// splitmix64: small, fast, and good enough to look like incompressible data.
class SampleRandom {
public:
    explicit SampleRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state;
};

// Fills `size` bytes with block `index` of the sample.
inline void FillSampleBlock(std::size_t index, std::uint8_t* out, std::size_t size) {
    SampleRandom rng(0xD1A5E7ull * (index + 1));
    switch (TextureOfBlock(index)) {
    case SampleTexture::Zero:
        std::memset(out, 0, size);
        break;
    case SampleTexture::Random:
        for (std::size_t i = 0; i < size; i += 8) {
            std::uint64_t v = rng.Next();
            std::memcpy(out + i, &v, std::min<std::size_t>(8, size - i));
        }
        break;
    case SampleTexture::Text: {
        // Words drawn from a small vocabulary, blanks between them, a line break
        // after about 70 characters and now and then an indented block.
        static constexpr std::array<std::string_view, 32> kWords = {
            "the",    "of",      "and",     "to",       "in",     "image", "disk",     "sector",
            "file",   "will",    "be",      "written",  "all",    "block", "been",     "error",
            "buffer", "address", "little",  "offset",   "small",  "check", "success",  "pattern",
            "return", "zero",    "current", "progress", "struct", "const", "settings", "2024-06-11"};
        std::size_t i = 0;
        std::size_t column = 0;
        while (i < size) {
            std::uint64_t r = rng.Next();
            std::string_view word = kWords[r % kWords.size()];
            std::size_t n = std::min(word.size(), size - i);
            std::memcpy(out + i, word.data(), n);
            i += n;
            column += n;
            if (i >= size) {
                break;
            }
            if (column > 70) {
                out[i++] = '\n';
                column = 0;
                if ((r >> 8) % 8 == 0) {
                    std::size_t indent = std::min<std::size_t>(4, size - i);
                    std::memset(out + i, ' ', indent);
                    i += indent;
                    column = indent;
                }
            } else {
                out[i++] = (r >> 16) % 12 == 0 ? ',' : ' ';
                column += 1;
            }
        }
        break;
    }
    }
}

// The first `size` bytes of the sample.
inline std::vector<std::uint8_t> MakeReferenceSample(std::size_t size = kSampleSize) {
    std::vector<std::uint8_t> sample(size);
    for (std::size_t at = 0, index = 0; at < size; at += kSampleBlockSize, ++index) {
        FillSampleBlock(index, sample.data() + at, std::min(kSampleBlockSize, size - at));
    }
    return sample;
}

} // namespace bench
