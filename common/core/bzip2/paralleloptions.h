// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace bzip2 {

// How many cores the parallel writer and reader use, and how far they run ahead.
struct ParallelOptions {
    unsigned threads = 0;         // worker threads; 0: one per hardware thread
    unsigned blocksPerThread = 2; // blocks in flight per worker
};

} // namespace bzip2
