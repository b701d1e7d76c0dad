// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rlereadahead.h"

#include "core/codec/rlecoding.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>

bool DecodeAheadBlocks(std::vector<RleAheadBlock>& blocks, std::size_t capacity, unsigned threads) {
    try {
        for (RleAheadBlock& block : blocks) {
            if (block.failure == 0) {
                block.decoded.resize(capacity);
                block.capacity = capacity;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each thread takes the next block not yet taken; the blocks are of about
    // the same size, so the threads finish at about the same time.
    std::atomic<std::size_t> next{0};
    auto work = [&blocks, &next] {
        for (std::size_t i = next++; i < blocks.size(); i = next++) {
            RleAheadBlock& block = blocks[i];
            if (block.failure == 0) {
                block.length = RleDecode(block.encoded.data(), block.encoded.size(), block.decoded.data(),
                                         block.capacity);
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, blocks.size());
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the calling thread does the rest
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return true;
}
