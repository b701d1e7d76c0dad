// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/blockpipeline.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Buffers are aligned to 4096 and their sizes rounded up to a multiple of it, as
// std::aligned_alloc requires.
constexpr std::size_t kAlignment = 4096;

// Runs a stage; a stage that throws (out of memory, mostly) has failed.
int CallStage(const std::function<int(TransferChunk&)>& stage, TransferChunk& chunk, std::string& what) {
    // Only std::exception is caught; its what() is kept for the outcome and the stage counts as
    // failed with kThrew.
    try {
        return stage(chunk);
    } catch (const std::exception& error) {
        what = error.what();
        return BlockPipeline::kThrew;
    }
}

// No afterBlock means carry on; false with what still empty is a requested stop, while a thrown
// exception also gives false but fills what.
bool CallAfterBlock(const std::function<bool(const TransferChunk&)>& afterBlock, const TransferChunk& chunk,
                    std::string& what) {
    if (!afterBlock) {
        return true;
    }
    try {
        return afterBlock(chunk);
    } catch (const std::exception& error) {
        what = error.what();
        return false;
    }
}

} // namespace

void BlockPipeline::Storage::operator()(std::uint8_t* p) const noexcept {
    // std::free matches the std::aligned_alloc in the constructor.
    std::free(p);
}

// A hand-over point between two stages. Pop waits for a chunk; it returns
// nothing once the queue is closed and empty, or at once when the transfer is
// aborted.
class BlockPipeline::Queue {
public:
    explicit Queue(std::atomic<bool>& aborted) : m_aborted(aborted) {}

    void Push(TransferChunk* chunk) {
        {
            std::lock_guard lock(m_mutex);
            m_chunks.push_back(chunk);
        }
        m_changed.notify_one();
    }
    TransferChunk* Pop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_aborted.load() || m_closed || !m_chunks.empty(); });
        // Abort wins over queued chunks: once aborted, Pop returns nothing even if chunks remain.
        if (m_aborted.load() || m_chunks.empty()) {
            return nullptr;
        }
        TransferChunk* chunk = m_chunks.front();
        m_chunks.pop_front();
        return chunk;
    }
    void Close() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }
    // Wakes every waiter after the abort flag was set.
    void Wake() {
        { std::lock_guard lock(m_mutex); }
        // Taking and releasing the mutex first means a waiter that tested the predicate before the
        // flag was stored is already blocked in wait, so this notify cannot be missed.
        m_changed.notify_all();
    }

private:
    std::atomic<bool>& m_aborted;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TransferChunk*> m_chunks;
    bool m_closed = false;
};

struct BlockPipeline::Shared {
    // Declared before the queues so it exists before they bind their references to it.
    std::atomic<bool> aborted{false};
    Queue free{aborted};
    Queue middle{aborted}; // source -> transform
    Queue ready{aborted};  // -> target

    void Abort() {
        aborted.store(true);
        free.Wake();
        middle.Wake();
        ready.Wake();
    }
};

BlockPipeline::BlockPipeline(std::size_t blockSize, std::size_t depth) {
    // E.g. blockSize 5000 gets 8192 bytes of storage while capacity stays 5000; 0 gets one
    // 4096-byte buffer.
    const std::size_t size =
        blockSize == 0 ? kAlignment : (blockSize + kAlignment - 1) / kAlignment * kAlignment;
    depth = depth == 0 ? 1 : depth;
    m_chunks.resize(depth);
    for (TransferChunk& chunk : m_chunks) {
        auto* data = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, size));
        // On a failed allocation m_allocated stays false; earlier buffers stay owned by m_buffers,
        // and later chunks get no data.
        if (!data) {
            return;
        }
        m_buffers.emplace_back(data);
        chunk.data = data;
        chunk.capacity = blockSize;
    }
    m_allocated = true;
}

BlockPipeline::~BlockPipeline() = default;

BlockPipeline::Outcome BlockPipeline::Run(const Stages& stages) {
    Shared shared;
    std::thread transformer;
    std::thread reader;
    Outcome outcome;
    int sourceCode = 0, transformCode = 0;
    std::string sourceWhat, transformWhat;
    // Without a transform the source hands chunks straight to the target's queue.
    Queue& sourceOut = stages.transform ? shared.middle : shared.ready;
    for (TransferChunk& chunk : m_chunks) {
        // Every chunk starts free, so depth bounds how many blocks are in flight at once.
        shared.free.Push(&chunk);
    }

    // The middle stage starts first: until the reader runs, it has done nothing
    // that running the stages inline could not do again.
    try {
        if (stages.transform) {
            transformer = std::thread([&] {
                while (TransferChunk* chunk = shared.middle.Pop()) {
                    int rc = CallStage(stages.transform, *chunk, transformWhat);
                    if (rc != 0) {
                        transformCode = rc;
                        shared.Abort();
                        break;
                    }
                    shared.ready.Push(chunk);
                }
                // Closed whether the loop ended normally or on failure, so the target's Pop
                // returns once the queue drains.
                shared.ready.Close();
            });
        }
        reader = std::thread([&] {
            while (TransferChunk* chunk = shared.free.Pop()) {
                chunk->length = 0;
                chunk->encoded.clear();
                int rc = CallStage(stages.source, *chunk, sourceWhat);
                // kFilled passes the chunk on, kEnded ends the input without error, and any other
                // code is kept as the source's failure.
                if (rc == kFilled) {
                    sourceOut.Push(chunk);
                    continue;
                }
                if (rc != kEnded) {
                    sourceCode = rc;
                }
                break;
            }
            sourceOut.Close();
        });
    } catch (const std::system_error&) {
        // A thread could not be created: abort so a started transformer leaves Pop, join it, then
        // run everything on this thread; the reader never started, so no block was handled yet.
        shared.Abort();
        if (transformer.joinable()) {
            transformer.join();
        }
        return RunInline(stages);
    }

    int targetCode = 0;
    std::string targetWhat;
    // The target stage runs on the calling thread.
    while (TransferChunk* chunk = shared.ready.Pop()) {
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
        // Back on the free queue, the chunk can be refilled by the reader.
        shared.free.Push(chunk);
    }
    // The free queue is never closed, so the reader may be blocked in Pop; aborting wakes it and
    // the transformer so both joins return.
    shared.Abort();
    reader.join();
    if (transformer.joinable()) {
        transformer.join();
    }

    // A later stage works on earlier blocks: its failure happened first in the
    // order of the data.
    if (targetCode != 0) {
        outcome.failed = Stage::Target;
        outcome.code = targetCode;
        outcome.exception = targetWhat;
    } else if (transformCode != 0) {
        outcome.failed = Stage::Transform;
        outcome.code = transformCode;
        outcome.exception = transformWhat;
    } else if (sourceCode != 0 && !outcome.stopped) {
        outcome.failed = Stage::Source;
        outcome.code = sourceCode;
        outcome.exception = sourceWhat;
    }
    return outcome;
}

BlockPipeline::Outcome BlockPipeline::RunInline(const Stages& stages) {
    Outcome outcome;
    // Runs the stages in order on one chunk; m_chunks always holds at least one, since depth is at
    // least 1.
    TransferChunk& chunk = m_chunks.front();
    for (;;) {
        chunk.length = 0;
        chunk.encoded.clear();
        std::string what;
        int rc = CallStage(stages.source, chunk, what);
        if (rc == kEnded) {
            return outcome;
        }
        if (rc != kFilled) {
            // Fields in order: failed stage, code, stopped, exception text.
            return Outcome{Stage::Source, rc, false, what};
        }
        if (stages.transform && (rc = CallStage(stages.transform, chunk, what)) != 0) {
            return Outcome{Stage::Transform, rc, false, what};
        }
        if ((rc = CallStage(stages.target, chunk, what)) != 0) {
            return Outcome{Stage::Target, rc, false, what};
        }
        // As in Run, false with an exception is reported as the target's kThrew, and false without
        // one is a stop.
        if (!CallAfterBlock(stages.afterBlock, chunk, what)) {
            if (!what.empty()) {
                return Outcome{Stage::Target, kThrew, false, what};
            }
            outcome.stopped = true;
            return outcome;
        }
    }
}
