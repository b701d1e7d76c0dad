// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/transfer/transferchunk.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The one loop of every operation that moves blocks: a source fills blocks, an
// optional middle stage transforms them (a checksum, compression), a target
// takes them. The three stages run on their own threads with a few blocks in
// flight, so that reading, computing and writing overlap, while memory stays at
// `depth` blocks whatever the size of the transfer.
//
// Each stage sees every block once, in order, on one thread of its own: the
// source on a reading thread, the middle stage on a second thread, the target
// and `afterBlock` on the thread that calls Run. The order of the bytes is the
// order of a plain loop; only the scheduling overlaps.
//
// A middle stage whose blocks stand alone (RLE coding: no state carried from
// one block to the next) may run on several threads at once, each on a block
// of its own (`transformThreads`); the target still takes the blocks in order.
// A source may leave part of its work to such a middle stage (decoding) and
// finish each block in order in `settle`, just before the target takes it;
// `settle` may also end the transfer there, dropping the blocks read ahead.
//
// Stopping: when the target or the middle stage fails, or `afterBlock` asks to
// stop (a cancel request), the blocks still in flight are dropped unwritten, so
// that the target has taken exactly the blocks that were counted. When the
// source fails or ends, the blocks it delivered before are still passed on and
// written: the target ends with all that could be read.
class BlockPipeline {
public:
    // Results of the source stage; every other result of a stage is 0 or a
    // negative number of its own.
    static constexpr int kFilled = 1; // the chunk holds the next block
    static constexpr int kEnded = 0;  // no more blocks (the chunk is unused)

    // Blocks in flight when the caller gives no depth: enough for each of the
    // three stages to work on one while one more waits.
    static constexpr std::size_t kDefaultDepth = 4;

    struct Stages {
        // Fills the next block into the chunk: kFilled, kEnded, or a failure.
        std::function<int(TransferChunk&)> source;
        // Optional; 0 or a failure.
        std::function<int(TransferChunk&)> transform;
        // Threads running `transform` at once. More than one only for a
        // transform that may be called for different blocks at the same time,
        // in any order.
        unsigned transformThreads = 1;
        // Optional: the source's last word on a block, in order on the target's
        // thread: kFilled (the target takes it), kEnded (the transfer is
        // complete: this block and those after it are dropped) or a failure,
        // which counts as the source's.
        std::function<int(TransferChunk&)> settle;
        // Takes a block: 0 or a failure.
        std::function<int(TransferChunk&)> target;
        // Optional, after every block the target took: false stops the
        // transfer (the cancel request).
        std::function<bool(const TransferChunk&)> afterBlock;
    };

    enum class Stage { None, Source, Transform, Target };

    struct Outcome {
        Stage failed = Stage::None; // the stage whose failure ended the transfer
        int code = 0;               // its result
        bool stopped = false;       // afterBlock asked to stop
        std::string exception;      // a stage threw: what it said (code is kThrew)
        bool Ok() const { return failed == Stage::None; }
    };
    static constexpr int kThrew = -1000;

    // Blocks in flight for `transformThreads` middle-stage threads: one more
    // for each thread beyond the first.
    static std::size_t DepthFor(unsigned transformThreads);

    // Chunks of `blockSize` bytes, `depth` of them.
    explicit BlockPipeline(std::size_t blockSize, std::size_t depth = kDefaultDepth);
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // False when the chunks could not be allocated.
    bool Allocated() const { return m_allocated; }

    // Runs the stages until the source ends, a stage fails or afterBlock stops
    // it. Where the system cannot start the helper threads, the stages run one
    // after the other on the calling thread instead, with the same results.
    Outcome Run(const Stages& stages);

private:
    class Queue;
    struct Shared;

    Outcome RunThreaded(const Stages& stages, Shared& shared);
    Outcome RunInline(const Stages& stages);

    struct Storage {
        void operator()(std::uint8_t* p) const noexcept;
    };
    std::vector<std::unique_ptr<std::uint8_t, Storage>> m_buffers;
    std::vector<TransferChunk> m_chunks;
    bool m_allocated = false;
};
