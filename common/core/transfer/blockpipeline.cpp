// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transfer/blockpipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Buffers are aligned to this many bytes and their size is rounded up to a multiple of it, as
// std::aligned_alloc expects: a 5000-byte block gets an 8192-byte buffer.
constexpr std::size_t kAlignment = 4096;

// Runs a stage; a stage that throws (out of memory, mostly) has failed.
int CallStage(const std::function<int(TransferChunk&)>& stage, TransferChunk& chunk, std::string& what) {
    try {
        return stage(chunk);
    } catch (const std::exception& error) {
        // Only exceptions derived from std::exception are caught here; the message is kept for the
        // Outcome, and kThrew stands in for a code the stage never returned.
        what = error.what();
        return BlockPipeline::kThrew;
    }
}

bool CallAfterBlock(const std::function<bool(const TransferChunk&)>& afterBlock, const TransferChunk& chunk,
                    std::string& what) {
    // No callback means every block is accepted and the transfer goes on.
    if (!afterBlock) {
        return true;
    }
    try {
        return afterBlock(chunk);
    } catch (const std::exception& error) {
        // A throw also returns false, but leaves `what` non-empty; callers use that to tell a
        // failure from a plain stop request.
        what = error.what();
        return false;
    }
}

} // namespace

// The matching release for the std::aligned_alloc buffers of the constructor.
void BlockPipeline::Storage::operator()(std::uint8_t* p) const noexcept {
    std::free(p);
}

// A hand-over point between two stages. Pop waits for a chunk; it returns
// nothing once the queue is closed and empty, or at once when the transfer is
// aborted. An ordered queue hands the chunks out by their sequence numbers,
// each only once all before it have gone, whatever order they came in.
class BlockPipeline::Queue {
public:
    // Holds a reference to the shared abort flag, so the flag must outlive the queue; both live in
    // one Shared.
    Queue(std::atomic<bool>& aborted, bool ordered = false) : m_aborted(aborted), m_ordered(ordered) {}

    void Push(TransferChunk* chunk) {
        {
            std::lock_guard lock(m_mutex);
            auto at = m_chunks.end();
            if (m_ordered) {
                // Few chunks are in flight: a linear search is enough.
                while (at != m_chunks.begin() && (*(at - 1))->sequence > chunk->sequence) {
                    --at;
                }
            }
            m_chunks.insert(at, chunk);
        }
        // One chunk serves one waiter. An ordered queue has one consumer,
        // which must be woken whichever chunk came.
        m_changed.notify_one();
    }
    TransferChunk* Pop() {
        std::unique_lock lock(m_mutex);
        // In an ordered queue a chunk that is not next does not end the wait: holding only 5 while
        // 4 is due, Pop sleeps on.
        m_changed.wait(lock, [&] { return m_aborted.load() || m_closed || NextReady(); });
        // After Close, a chunk that can never become next (a gap left by a dropped block) also
        // ends the stream with nullptr.
        if (m_aborted.load() || !NextReady()) {
            return nullptr;
        }
        TransferChunk* chunk = m_chunks.front();
        m_chunks.pop_front();
        // Counts every pop; only an ordered queue reads it.
        ++m_next;
        return chunk;
    }
    void Close() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        // Every waiter is woken, since several middle-stage threads may be waiting on one queue.
        m_changed.notify_all();
    }
    // Wakes every waiter after the abort flag was set.
    void Wake() {
        { std::lock_guard lock(m_mutex); }
        // Taking and releasing the lock first means that no waiter can be between its check of the
        // flag and its sleep, so none misses this wake.
        m_changed.notify_all();
    }

private:
    bool NextReady() const {
        return !m_chunks.empty() && (!m_ordered || m_chunks.front()->sequence == m_next);
    }

    std::atomic<bool>& m_aborted;
    const bool m_ordered;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TransferChunk*> m_chunks;
    std::uint64_t m_next = 0; // ordered: the sequence number that goes next
    bool m_closed = false;
};

struct BlockPipeline::Shared {
    std::atomic<bool> aborted{false};
    Queue free{aborted};
    Queue middle{aborted};      // source -> transform
    Queue ready{aborted, true}; // -> target, in order

    // The middle stage's failure on the earliest block, when it runs on several
    // threads.
    std::mutex transformMutex;
    // 0 means no middle-stage failure has been noted; every failure a stage reports is non-zero.
    int transformCode = 0;
    std::string transformWhat;
    std::uint64_t transformFailedAt = 0;
    // Set before the threads start; the last thread to leave closes the ready queue.
    unsigned transformersLeft = 0;

    void TransformFailed(int code, const std::string& what, std::uint64_t sequence) {
        std::lock_guard lock(transformMutex);
        // Keeps the failure on the lowest sequence: if one thread fails block 7 and another then
        // fails block 5, block 5's failure is kept.
        if (transformCode == 0 || sequence < transformFailedAt) {
            transformCode = code;
            transformWhat = what;
            transformFailedAt = sequence;
        }
    }

    void Abort() {
        // The flag is set before the wakes, so every woken Pop sees it and returns nullptr.
        aborted.store(true);
        free.Wake();
        middle.Wake();
        ready.Wake();
    }
};

BlockPipeline::BlockPipeline(std::size_t blockSize, std::size_t depth) {
    const std::size_t size =
        blockSize == 0 ? kAlignment : (blockSize + kAlignment - 1) / kAlignment * kAlignment;
    // A depth of 0 is taken as 1.
    depth = depth == 0 ? 1 : depth;
    m_chunks.resize(depth);
    for (TransferChunk& chunk : m_chunks) {
        auto* data = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, size));
        // On failure m_allocated stays false and this chunk and the ones after it keep null data;
        // the buffers already taken are released by m_buffers.
        if (!data) {
            return;
        }
        m_buffers.emplace_back(data);
        chunk.data = data;
        // The capacity is the requested size, not the rounded-up buffer size.
        chunk.capacity = blockSize;
    }
    m_allocated = true;
}

BlockPipeline::~BlockPipeline() = default;

std::size_t BlockPipeline::DepthFor(unsigned transformThreads) {
    // Three middle-stage threads give 4 + 2 = 6 chunks; zero or one thread gives 4.
    return kDefaultDepth + (transformThreads > 1 ? transformThreads - 1 : 0);
}

BlockPipeline::Outcome BlockPipeline::Run(const Stages& stages) {
    Shared shared;
    std::vector<std::thread> transformers;
    std::thread reader;
    Outcome outcome;
    int sourceCode = 0;
    std::string sourceWhat;
    // Without a middle stage the reader hands its chunks straight to the ordered queue of the
    // target.
    Queue& sourceOut = stages.transform ? shared.middle : shared.ready;
    for (TransferChunk& chunk : m_chunks) {
        // All chunks start out free, so the reader can run at most `depth` blocks ahead of the
        // target.
        shared.free.Push(&chunk);
    }
    const unsigned transformThreads = stages.transform ? std::max(stages.transformThreads, 1u) : 0;
    shared.transformersLeft = transformThreads;
    auto joinTransformers = [&] {
        for (std::thread& t : transformers) {
            t.join();
        }
    };

    // The middle stage starts first: until the reader runs, it has done nothing
    // that running the stages inline could not do again.
    try {
        // std::thread throws std::system_error when it cannot start a thread; the catch below
        // handles that.
        for (unsigned i = 0; i < transformThreads; ++i) {
            transformers.emplace_back([&] {
                std::string what;
                while (TransferChunk* chunk = shared.middle.Pop()) {
                    int rc = CallStage(stages.transform, *chunk, what);
                    if (rc != 0) {
                        shared.TransformFailed(rc, what, chunk->sequence);
                        shared.Abort();
                        break;
                    }
                    // The middle-stage threads may finish blocks in any order; the ordered ready
                    // queue puts them back in sequence.
                    shared.ready.Push(chunk);
                }
                bool last = false;
                {
                    std::lock_guard lock(shared.transformMutex);
                    // The count is kept under the mutex, so that only the last thread closes the
                    // queue, and no thread can push a block after it has closed.
                    last = --shared.transformersLeft == 0;
                }
                if (last) {
                    shared.ready.Close();
                }
            });
        }
        reader = std::thread([&] {
            // A number is used only by a filled block, so the sequences have no gaps.
            std::uint64_t sequence = 0;
            while (TransferChunk* chunk = shared.free.Pop()) {
                // A chunk comes back from the target still holding the previous block's fields.
                chunk->length = 0;
                chunk->status = 0;
                chunk->crc = 0;
                chunk->encoded.clear();
                chunk->sequence = sequence;
                int rc = CallStage(stages.source, *chunk, sourceWhat);
                if (rc == kFilled) {
                    ++sequence;
                    sourceOut.Push(chunk);
                    continue;
                }
                // The chunk of a failure or of the end is not passed on; kEnded ends the transfer
                // without a failure.
                if (rc != kEnded) {
                    sourceCode = rc;
                }
                break;
            }
            // Closing after the last delivered block lets the later stages drain it, so the blocks
            // read before a failure are still written.
            sourceOut.Close();
        });
    } catch (const std::system_error&) {
        // Only the reader calls the source, so nothing has been read yet; the middle-stage threads
        // are stopped and the whole run starts over on this thread.
        shared.Abort();
        joinTransformers();
        return RunInline(stages);
    }

    int targetCode = 0;
    int settleCode = 0;
    std::string targetWhat;
    while (TransferChunk* chunk = shared.ready.Pop()) {
        if (stages.settle) {
            int settled = CallStage(stages.settle, *chunk, targetWhat);
            if (settled != kFilled) {
                // kEnded from settle completes the transfer with no failure; the blocks read ahead
                // are dropped.
                settleCode = settled == kEnded ? 0 : settled;
                break;
            }
        }
        int rc = CallStage(stages.target, *chunk, targetWhat);
        if (rc != 0) {
            targetCode = rc;
            break;
        }
        if (!CallAfterBlock(stages.afterBlock, *chunk, targetWhat)) {
            outcome.stopped = targetWhat.empty();
            if (!targetWhat.empty()) {
                targetCode = kThrew;
            }
            break;
        }
        // The target is done with this chunk; it goes back to the reader for the next block.
        shared.free.Push(chunk);
    }
    // Needed in every case: a reader waiting on the free queue or a middle-stage thread waiting on
    // the middle queue would otherwise never return, and the joins below would hang.
    shared.Abort();
    reader.join();
    joinTransformers();
    // Read after the joins, so no lock is needed.
    const int transformCode = shared.transformCode;

    // A later stage works on earlier blocks: its failure happened first in the
    // order of the data.
    if (targetCode != 0) {
        outcome.failed = Stage::Target;
        outcome.code = targetCode;
        outcome.exception = targetWhat;
    } else if (settleCode != 0) {
        // Settle runs on this thread, so its message is in targetWhat, but its failure is reported
        // as the source's.
        outcome.failed = Stage::Source;
        outcome.code = settleCode;
        outcome.exception = targetWhat;
    } else if (transformCode != 0) {
        outcome.failed = Stage::Transform;
        outcome.code = transformCode;
        outcome.exception = shared.transformWhat;
    } else if (sourceCode != 0 && !outcome.stopped) {
        outcome.failed = Stage::Source;
        outcome.code = sourceCode;
        outcome.exception = sourceWhat;
    }
    return outcome;
}

BlockPipeline::Outcome BlockPipeline::RunInline(const Stages& stages) {
    Outcome outcome;
    // One chunk goes through every stage in turn; transformThreads is not used here.
    TransferChunk& chunk = m_chunks.front();
    for (;;) {
        chunk.length = 0;
        chunk.status = 0;
        chunk.crc = 0;
        chunk.encoded.clear();
        std::string what;
        int rc = CallStage(stages.source, chunk, what);
        // The source ended: an Outcome with no failure, even before the first block.
        if (rc == kEnded) {
            return outcome;
        }
        if (rc != kFilled) {
            return Outcome{Stage::Source, rc, false, what};
        }
        if (stages.transform && (rc = CallStage(stages.transform, chunk, what)) != 0) {
            return Outcome{Stage::Transform, rc, false, what};
        }
        if (stages.settle && (rc = CallStage(stages.settle, chunk, what)) != kFilled) {
            // As on threads, kEnded from settle completes the transfer without a failure.
            return rc == kEnded ? outcome : Outcome{Stage::Source, rc, false, what};
        }
        if ((rc = CallStage(stages.target, chunk, what)) != 0) {
            return Outcome{Stage::Target, rc, false, what};
        }
        if (!CallAfterBlock(stages.afterBlock, chunk, what)) {
            // Same rule as in Run: a message means afterBlock threw, no message means it asked to
            // stop.
            if (!what.empty()) {
                return Outcome{Stage::Target, kThrew, false, what};
            }
            outcome.stopped = true;
            return outcome;
        }
    }
}
