// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transfer/blockpipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::size_t kBlock = 4096;

// A source of `blocks` numbered blocks, each filled with its number, and a
// target that checks and records them, with small random delays in every stage
// so that the threads interleave differently from run to run.
struct Transfer {
    int blocks = 200;
    int failSourceAt = -1;
    int failTransformAt = -1;
    int failTargetAt = -1;
    int stopAfter = -1; // afterBlock says stop after this many blocks
    int throwInTargetAt = -1;
    int settleEndAt = -1; // settle (installed when either is set) ends the transfer here
    int failSettleAt = -1;

    std::atomic<int> produced{0};
    std::atomic<int> maxAhead{0};
    std::atomic<int> written{0};
    std::vector<int> order; // the target's thread only
    bool contentRight = true;
    std::mt19937 rng{42};

    void Pause(std::mt19937& r) {
        if (r() % 4 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(r() % 300));
        }
    }

    BlockPipeline::Stages Stages() {
        BlockPipeline::Stages stages;
        stages.source = [this, r = std::mt19937(1)](TransferChunk& chunk) mutable {
            Pause(r);
            int n = produced.load();
            if (n == blocks) {
                return BlockPipeline::kEnded;
            }
            if (n == failSourceAt) {
                return -7;
            }
            std::memset(chunk.data, n & 0xFF, kBlock);
            chunk.length = kBlock;
            chunk.offset = static_cast<std::uint64_t>(n) * kBlock;
            produced = n + 1;
            maxAhead = std::max(maxAhead.load(), n + 1 - written.load());
            return BlockPipeline::kFilled;
        };
        stages.transform = [this, r = std::mt19937(2)](TransferChunk& chunk) mutable {
            Pause(r);
            const int n = static_cast<int>(chunk.offset / kBlock);
            if (n == failTransformAt) {
                return -8;
            }
            chunk.encoded.assign(chunk.data, chunk.data + 16);
            return 0;
        };
        if (settleEndAt >= 0 || failSettleAt >= 0) {
            stages.settle = [this, next = 0](TransferChunk& chunk) mutable {
                const int n = static_cast<int>(chunk.offset / kBlock);
                contentRight = contentRight && n == next++;
                if (n == settleEndAt) {
                    return BlockPipeline::kEnded;
                }
                return n == failSettleAt ? -10 : BlockPipeline::kFilled;
            };
        }
        stages.target = [this](TransferChunk& chunk) {
            Pause(rng);
            const int n = static_cast<int>(chunk.offset / kBlock);
            if (n == throwInTargetAt) {
                throw std::runtime_error("no room");
            }
            if (n == failTargetAt) {
                return -9;
            }
            for (std::size_t i = 0; i < chunk.length; ++i) {
                contentRight = contentRight && chunk.data[i] == (n & 0xFF);
            }
            contentRight = contentRight && chunk.encoded.size() == 16;
            order.push_back(n);
            ++written;
            return 0;
        };
        stages.afterBlock = [this](const TransferChunk&) {
            return stopAfter < 0 || written.load() < stopAfter;
        };
        return stages;
    }

    bool InOrder() const {
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i] != static_cast<int>(i)) {
                return false;
            }
        }
        return true;
    }
};

TEST(BlockPipelineTest, EveryBlockOnceInOrderWithBoundedLead) {
    for (std::size_t depth : {std::size_t{1}, std::size_t{2}, BlockPipeline::kDefaultDepth}) {
        Transfer transfer;
        BlockPipeline pipeline(kBlock, depth);
        ASSERT_TRUE(pipeline.Allocated());
        const BlockPipeline::Outcome outcome = pipeline.Run(transfer.Stages());
        EXPECT_TRUE(outcome.Ok());
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(transfer.order.size(), 200u);
        EXPECT_TRUE(transfer.InOrder());
        EXPECT_TRUE(transfer.contentRight);
        // Memory: the source is never more than `depth` blocks ahead.
        EXPECT_LE(transfer.maxAhead.load(), static_cast<int>(depth)) << depth;
    }
}

TEST(BlockPipelineTest, WithoutMiddleStage) {
    Transfer transfer;
    BlockPipeline::Stages stages = transfer.Stages();
    stages.transform = nullptr;
    stages.target = [&](TransferChunk& chunk) {
        transfer.order.push_back(static_cast<int>(chunk.offset / kBlock));
        ++transfer.written;
        return 0;
    };
    BlockPipeline pipeline(kBlock);
    EXPECT_TRUE(pipeline.Run(stages).Ok());
    EXPECT_EQ(transfer.order.size(), 200u);
    EXPECT_TRUE(transfer.InOrder());
}

TEST(BlockPipelineTest, EmptySource) {
    Transfer transfer;
    transfer.blocks = 0;
    BlockPipeline pipeline(kBlock);
    EXPECT_TRUE(pipeline.Run(transfer.Stages()).Ok());
    EXPECT_TRUE(transfer.order.empty());
}

// How each kind of ending leaves the target.
TEST(BlockPipelineTest, Endings) {
    struct Case {
        const char* name;
        int Transfer::*field;
        int at;
        BlockPipeline::Stage stage;
        int code;
        std::size_t writtenAtLeast; // blocks the target must have taken
        std::size_t writtenAtMost;
    };
    const Case cases[] = {
        // Everything read before a read failure is still written.
        {"source fails", &Transfer::failSourceAt, 57, BlockPipeline::Stage::Source, -7, 57, 57},
        // Nothing after a failing block is written.
        {"middle fails", &Transfer::failTransformAt, 57, BlockPipeline::Stage::Transform, -8, 0, 57},
        {"target fails", &Transfer::failTargetAt, 57, BlockPipeline::Stage::Target, -9, 57, 57},
        {"target throws", &Transfer::throwInTargetAt, 57, BlockPipeline::Stage::Target, BlockPipeline::kThrew,
         57, 57},
        // The source's last word, in order before the target: an end there is
        // a clean end that drops what was read ahead, a failure is the source's.
        {"settle ends", &Transfer::settleEndAt, 57, BlockPipeline::Stage::None, 0, 57, 57},
        {"settle fails", &Transfer::failSettleAt, 57, BlockPipeline::Stage::Source, -10, 57, 57},
    };
    for (const Case& c : cases) {
        Transfer transfer;
        transfer.*c.field = c.at;
        BlockPipeline pipeline(kBlock);
        const BlockPipeline::Outcome outcome = pipeline.Run(transfer.Stages());
        EXPECT_EQ(outcome.failed, c.stage) << c.name;
        EXPECT_EQ(outcome.code, c.code) << c.name;
        EXPECT_GE(transfer.order.size(), c.writtenAtLeast) << c.name;
        EXPECT_LE(transfer.order.size(), c.writtenAtMost) << c.name;
        EXPECT_TRUE(transfer.InOrder()) << c.name;
        EXPECT_TRUE(transfer.contentRight) << c.name;
        if (c.code == BlockPipeline::kThrew) {
            EXPECT_EQ(outcome.exception, "no room");
        }
    }
}

TEST(BlockPipelineTest, StopLeavesExactlyTheCountedBlocks) {
    Transfer transfer;
    transfer.stopAfter = 33;
    BlockPipeline pipeline(kBlock);
    const BlockPipeline::Outcome outcome = pipeline.Run(transfer.Stages());
    EXPECT_TRUE(outcome.Ok());
    EXPECT_TRUE(outcome.stopped);
    // The blocks in flight were dropped, not written.
    EXPECT_EQ(transfer.order.size(), 33u);
    EXPECT_EQ(transfer.written.load(), 33);
    // And the source was not allowed to run on to the end.
    EXPECT_LE(transfer.produced.load(), 33 + static_cast<int>(BlockPipeline::kDefaultDepth));
}

// A target failure on an early block is the one reported, although the source
// failed later in time order as well.
TEST(BlockPipelineTest, EarlierBlockFailureWins) {
    Transfer transfer;
    transfer.blocks = 10;
    transfer.failSourceAt = 6;
    BlockPipeline::Stages stages = transfer.Stages();
    stages.target = [&](TransferChunk& chunk) {
        // Let the source run into its failure first.
        while (transfer.produced.load() < 6) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return chunk.offset == 2 * kBlock ? -9 : 0;
    };
    BlockPipeline pipeline(kBlock, 8);
    const BlockPipeline::Outcome outcome = pipeline.Run(stages);
    EXPECT_EQ(outcome.failed, BlockPipeline::Stage::Target);
    EXPECT_EQ(outcome.code, -9);
}

// A middle stage on several threads: each block is transformed once, the
// calls overlap, and the target still takes the blocks in order. Block 0's
// transform waits until another block's transform has started, which can only
// happen when they run at the same time.
TEST(BlockPipelineTest, MiddleStageOnSeveralThreads) {
    constexpr int kBlocks = 300;
    constexpr unsigned kThreads = 3;
    std::atomic<int> produced{0};
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> transformed{0};
    std::vector<int> order;
    bool contentRight = true;

    BlockPipeline::Stages stages;
    stages.source = [&](TransferChunk& chunk) {
        const int n = produced.load();
        if (n == kBlocks) {
            return BlockPipeline::kEnded;
        }
        std::memset(chunk.data, n & 0xFF, kBlock);
        chunk.length = kBlock;
        chunk.offset = static_cast<std::uint64_t>(n) * kBlock;
        produced = n + 1;
        return BlockPipeline::kFilled;
    };
    stages.transform = [&](TransferChunk& chunk) {
        const int now = ++running;
        int most = mostAtOnce.load();
        while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
        }
        const int n = static_cast<int>(chunk.offset / kBlock);
        if (n == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (transformed.load() == 0 && mostAtOnce.load() < 2 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            overlapped = mostAtOnce.load() >= 2;
        } else if (n % 7 == 0) {
            // Later blocks finish out of order.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The encoded form: the block's number, as the target checks it.
        chunk.encoded.assign(4, static_cast<std::uint8_t>(n & 0xFF));
        ++transformed;
        --running;
        return 0;
    };
    stages.transformThreads = kThreads;
    stages.target = [&](TransferChunk& chunk) {
        const int n = static_cast<int>(chunk.offset / kBlock);
        contentRight = contentRight && chunk.data[kBlock - 1] == (n & 0xFF) && chunk.encoded.size() == 4 &&
                       chunk.encoded[0] == (n & 0xFF);
        order.push_back(n);
        return 0;
    };
    BlockPipeline pipeline(kBlock, BlockPipeline::DepthFor(kThreads));
    const BlockPipeline::Outcome outcome = pipeline.Run(stages);
    EXPECT_TRUE(outcome.Ok());
    EXPECT_TRUE(overlapped.load());
    EXPECT_LE(mostAtOnce.load(), static_cast<int>(kThreads));
    EXPECT_EQ(transformed.load(), kBlocks);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kBlocks));
    for (int i = 0; i < kBlocks; ++i) {
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    }
    EXPECT_TRUE(contentRight);
}

// Several middle-stage threads failing on different blocks: the earliest block's
// failure is reported, and no block from the first failing one on is written.
TEST(BlockPipelineTest, MiddleStageThreadsReportTheEarliestFailure) {
    for (int run = 0; run < 20; ++run) {
        std::atomic<int> produced{0};
        std::vector<int> order;
        std::mutex mutex;
        BlockPipeline::Stages stages;
        stages.source = [&](TransferChunk& chunk) {
            const int n = produced.load();
            if (n == 100) {
                return BlockPipeline::kEnded;
            }
            chunk.length = kBlock;
            chunk.offset = static_cast<std::uint64_t>(n) * kBlock;
            produced = n + 1;
            return BlockPipeline::kFilled;
        };
        stages.transform = [&](TransferChunk& chunk) {
            const int n = static_cast<int>(chunk.offset / kBlock);
            if (n == 41) {
                // Let block 42 fail first in time.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return -41;
            }
            if (n == 42) {
                return -42;
            }
            if (n > 42 && n < 45) {
                throw std::runtime_error("later");
            }
            return 0;
        };
        stages.transformThreads = 4;
        stages.target = [&](TransferChunk& chunk) {
            order.push_back(static_cast<int>(chunk.offset / kBlock));
            return 0;
        };
        BlockPipeline pipeline(kBlock, BlockPipeline::DepthFor(4));
        const BlockPipeline::Outcome outcome = pipeline.Run(stages);
        ASSERT_EQ(outcome.failed, BlockPipeline::Stage::Transform);
        // The threads take the blocks in order: 41 was taken before 42 failed,
        // and its failure, later in time, is the one that counts.
        EXPECT_EQ(outcome.code, -41);
        EXPECT_LE(order.size(), 41u);
        for (std::size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(order[i], static_cast<int>(i));
        }
    }
}

} // namespace
