// SPDX-License-Identifier: GPL-3.0-or-later
#include "bootfilefixtures.h"

#include <zlib.h>

std::vector<std::uint8_t> ContentWithCrc(std::size_t size, std::uint32_t crc) {
    // The pattern fills the whole buffer, and only its last four bytes are later rewritten. The
    // size must be at least four.
    std::vector<std::uint8_t> content = NumberedContent(size, 7);
    const std::size_t tail = size - 4;
    // crcOf writes a word little-endian into the tail and returns zlib's CRC-32 of the whole
    // buffer. It leaves that word in place, which the final call relies on.
    const auto crcOf = [&](std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            content[tail + i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
        return static_cast<std::uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
    };
    // crcOf(x) = base ^ (sum of columns[i] over the set bits i of x).
    const std::uint32_t base = crcOf(0);
    std::uint32_t columns[32];
    for (int i = 0; i < 32; ++i) {
        columns[i] = crcOf(1u << i) ^ base;
    }
    // Gaussian elimination: rows are (column value, input bits that make it).
    std::uint32_t rows[32];
    std::uint32_t inputs[32];
    for (int i = 0; i < 32; ++i) {
        rows[i] = columns[i];
        inputs[i] = 1u << i;
    }
    std::uint32_t want = crc ^ base;
    std::uint32_t solution = 0;
    // Works from the top bit down. The first remaining row with the bit becomes the pivot, moves
    // to position next and is cleared out of every other row, above and below.
    for (int bit = 31, next = 0; bit >= 0; --bit) {
        int pivot = -1;
        for (int r = next; r < 32; ++r) {
            if (rows[r] >> bit & 1) {
                pivot = r;
                break;
            }
        }
        // A bit that no remaining row holds has no pivot and is skipped.
        if (pivot < 0) {
            continue;
        }
        std::swap(rows[pivot], rows[next]);
        std::swap(inputs[pivot], inputs[next]);
        for (int r = 0; r < 32; ++r) {
            if (r != next && (rows[r] >> bit & 1)) {
                rows[r] ^= rows[next];
                inputs[r] ^= inputs[next];
            }
        }
        // If the target still has this bit, XORing in the pivot row clears it and adds that row's
        // inputs to the solution. When every bit finds a pivot, want ends at zero and the
        // solution's columns XOR to crc ^ base.
        if (want >> bit & 1) {
            want ^= rows[next];
            solution ^= inputs[next];
        }
        ++next;
    }
    // Writes the solved word into the tail, so the returned content has the asked CRC.
    crcOf(solution);
    return content;
}

std::vector<std::uint8_t> NumberedContent(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> content(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Each group of four bytes is one 32-bit word, stored little-endian, computed from the
        // word's index and the seed. For example, byte 5 is byte 1 of word 1.
        const std::uint32_t word = static_cast<std::uint32_t>(i / 4) * 2654435761u + seed * 40503u;
        content[i] = static_cast<std::uint8_t>(word >> (8 * (i % 4)));
    }
    return content;
}

std::vector<std::vector<std::uint8_t>> WriteBootFiles(const std::string& folder,
                                                      const std::vector<std::string>& names,
                                                      const std::vector<std::size_t>& sizes) {
    std::vector<std::vector<std::uint8_t>> contents;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Seeds start at 1 and differ per file, so no two files share content. sizes must have at
        // least as many entries as names.
        contents.push_back(NumberedContent(sizes[i], static_cast<std::uint32_t>(i + 1)));
        WriteWholeFile(folder + "/" + names[i], contents.back());
    }
    return contents;
}
