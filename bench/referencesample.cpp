// SPDX-License-Identifier: GPL-3.0-or-later
#include "referencesample.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Each block of the sample is one texture, and this is also the unit FillRandom and FillText fill.
constexpr std::size_t kBlock = 1 << 20;

// splitmix64: small, fast and the same on every machine.
struct Prng {
    // The whole generator state. Next advances it by a fixed step, so the sequence depends only on
    // the starting value.
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

constexpr std::array<std::string_view, 64> kWords = {
    "the",    "of",     "and",     "to",     "in",       "a",          "is",      "that",
    "for",    "it",     "as",      "was",    "with",     "be",         "by",      "on",
    "not",    "he",     "this",    "are",    "or",       "his",        "from",    "at",
    "which",  "but",    "have",    "an",     "had",      "they",       "you",     "were",
    "disk",   "image",  "sector",  "drive",  "file",     "partition",  "block",   "write",
    "read",   "system", "data",    "copy",   "format",   "volume",     "boot",    "table",
    "people", "time",   "water",   "number", "morning",  "through",    "between", "country",
    "little", "house",  "another", "world",  "question", "government", "always",  "together",
};

// Each draw supplies 8 bytes, lowest byte first, so the bytes come out the same on little- and
// big-endian hosts. The inner bound trims the last draw: n = 10 takes two draws and uses 2 bytes
// of the second.
void FillRandom(Prng& prng, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint64_t v = prng.Next();
        for (std::size_t k = 0; k < 8 && i + k < n; ++k)
            out[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
}

// Sentences of words drawn with a skewed distribution, capitalised, with commas,
// full stops and line breaks near 72 columns.
void FillText(Prng& prng, std::uint8_t* out, std::size_t n) {
    std::size_t pos = 0, column = 0;
    bool capital = true;
    // Characters past n are dropped, so a block's last word may be cut off. The loop still ends,
    // because pos reaches n.
    auto put = [&](char c) {
        if (pos < n)
            out[pos++] = static_cast<std::uint8_t>(c);
    };
    while (pos < n) {
        std::uint64_t r = prng.Next();
        // The minimum of two draws favours the common words at the front.
        std::size_t w = std::min<std::size_t>(r & 63, (r >> 6) & 63);
        // w is always below 64, inside kWords. Index 0 comes up 127 times in 4096 draws and index
        // 63 once, since value k has probability (127 - 2k)/4096.
        std::string_view word = kWords[w];
        for (std::size_t i = 0; i < word.size(); ++i)
            put(i == 0 && capital ? static_cast<char>(word[i] - 'a' + 'A') : word[i]);
        column += word.size();
        capital = false;
        // Uses bits 12 to 15 of the same draw: 1 word in 16 ends a sentence and another 1 in 16
        // takes a comma.
        unsigned p = (r >> 12) % 16;
        if (p == 0) {
            put('.');
            capital = true;
        } else if (p == 1) {
            put(',');
        }
        // The column counts letters and spaces but not punctuation. Once it passes 72, the
        // separator becomes a newline instead of a space.
        if (column > 72) {
            put('\n');
            column = 0;
        } else {
            put(' ');
            ++column;
        }
    }
}

} // namespace

std::vector<std::uint8_t> MakeReferenceSample(std::size_t size) {
    std::vector<std::uint8_t> sample(size);
    // The seed is fixed and one generator serves all blocks in order, so equal sizes give equal
    // bytes. Random blocks use a fixed number of draws and zero blocks use none, so a sample whose
    // size is a whole number of blocks is a prefix of any larger one.
    Prng prng{20240611};
    for (std::size_t offset = 0, index = 0; offset < size; offset += kBlock, ++index) {
        std::size_t n = std::min(kBlock, size - offset);
        // Case 0 needs no work because the vector starts zero-filled.
        switch (index % 3) {
        case 0:
            break; // zero-filled
        case 1:
            FillRandom(prng, sample.data() + offset, n);
            break;
        default:
            FillText(prng, sample.data() + offset, n);
            break;
        }
    }
    return sample;
}
