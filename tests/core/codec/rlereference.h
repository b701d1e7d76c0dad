// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run-length code written the plain way, one byte at a time, as the judge of
// the fast coder.

#include <cstdint>
#include <optional>
#include <vector>

inline std::vector<std::uint8_t> ReferenceRleEncode(const std::vector<std::uint8_t>& in) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        if (i + 1 < in.size() && in[i + 1] == in[i]) {
            std::uint8_t x = in[i];
            out.push_back(x);
            out.push_back(x);
            std::size_t j = i + 2;
            std::uint8_t count = 0;
            while (j < in.size() && count < 255 && in[j] == x) {
                ++count;
                ++j;
            }
            out.push_back(count);
            i = j;
        } else {
            out.push_back(in[i]);
            ++i;
        }
    }
    return out;
}

// Nothing when the block is corrupt: it ends inside a triple or decodes to more
// than `capacity` bytes.
inline std::optional<std::vector<std::uint8_t>> ReferenceRleDecode(const std::vector<std::uint8_t>& in,
                                                                   std::size_t capacity) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        if (i + 1 < in.size() && in[i] == in[i + 1]) {
            if (i + 2 >= in.size()) {
                return std::nullopt;
            }
            std::size_t run = in[i + 2] + 2u;
            if (out.size() + run > capacity) {
                return std::nullopt;
            }
            out.insert(out.end(), run, in[i]);
            i += 3;
        } else {
            if (out.size() + 1 > capacity) {
                return std::nullopt;
            }
            out.push_back(in[i]);
            ++i;
        }
    }
    return out;
}
