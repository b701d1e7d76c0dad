// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/huffman.h"

#include "core/bzip2/format.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace bzip2 {

void MakeCodeLengths(const std::uint32_t* freq, int count, int maxLength, std::uint8_t* lengths) {
    std::array<std::uint64_t, kMaxAlphabet> weight{};
    for (int i = 0; i < count; ++i) {
        // Unused symbols get weight 1 so that every symbol of the alphabet receives a length of at
        // least 1, the smallest length the decoder accepts.
        weight[i] = std::max<std::uint32_t>(freq[i], 1);
    }
    // A single symbol still needs a one-bit code, since the merge loop below would build no tree.
    if (count == 1) {
        lengths[0] = 1;
        return;
    }

    std::array<int, kMaxAlphabet> order{};
    std::array<std::uint64_t, 2 * kMaxAlphabet> nodeWeight{};
    std::array<int, 2 * kMaxAlphabet> parent{};
    std::array<int, 2 * kMaxAlphabet> depth{};
    for (;;) {
        std::iota(order.begin(), order.begin() + count, 0);
        // The stable sort keeps equal weights in symbol order, so the same frequencies always give
        // the same lengths.
        std::stable_sort(order.begin(), order.begin() + count,
                         [&](int a, int b) { return weight[a] < weight[b]; });
        for (int i = 0; i < count; ++i) {
            nodeWeight[i] = weight[i];
        }
        // Two queues: the sorted leaves and the internal nodes, which are made in
        // non-decreasing weight order.
        int leaf = 0, internalNext = count, internalEnd = count;
        // Leaves occupy nodes 0..count-1 and internal nodes follow from count; on a tie the leaf
        // is taken first.
        auto takeSmallest = [&]() {
            if (leaf < count &&
                (internalNext == internalEnd || nodeWeight[order[leaf]] <= nodeWeight[internalNext])) {
                return order[leaf++];
            }
            return internalNext++;
        };
        for (int made = 0; made < count - 1; ++made) {
            int a = takeSmallest();
            int b = takeSmallest();
            nodeWeight[internalEnd] = nodeWeight[a] + nodeWeight[b];
            parent[a] = parent[b] = internalEnd;
            ++internalEnd;
        }
        int root = internalEnd - 1;
        depth[root] = 0;
        int deepest = 0;
        // Each parent has a higher index than its children, so walking down from the root sets a
        // parent's depth before any child reads it.
        for (int node = root - 1; node >= 0; --node) {
            depth[node] = depth[parent[node]] + 1;
            if (node < count) {
                deepest = std::max(deepest, depth[node]);
            }
        }
        if (deepest <= maxLength) {
            for (int i = 0; i < count; ++i) {
                lengths[i] = static_cast<std::uint8_t>(depth[i]);
            }
            return;
        }
        // Too deep: flatten the distribution and build again.
        for (int i = 0; i < count; ++i) {
            // Halving narrows the gap between weights: 1000 and 1 become 501 and 1. Once all
            // weights are equal, 258 symbols fit in 9 levels, so the loop ends within the 17-bit
            // limit.
            weight[i] = 1 + weight[i] / 2;
        }
    }
}

// Gives canonical codes: consecutive values within each length, in symbol order, which is the
// order the decoder's sorted table expects. For lengths {2, 1, 2}, symbol 1 gets 0, symbol 0 gets
// 10 and symbol 2 gets 11.
void AssignCodes(const std::uint8_t* lengths, int count, std::uint32_t* codes) {
    int minLength = 32, maxLength = 0;
    for (int i = 0; i < count; ++i) {
        minLength = std::min<int>(minLength, lengths[i]);
        maxLength = std::max<int>(maxLength, lengths[i]);
    }
    std::uint32_t next = 0;
    for (int length = minLength; length <= maxLength; ++length) {
        for (int i = 0; i < count; ++i) {
            if (lengths[i] == length) {
                codes[i] = next++;
            }
        }
        // The shift happens even for lengths that no symbol uses, so longer codes keep their place
        // in the code space.
        next <<= 1;
    }
}

} // namespace bzip2
