// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/parallelwriter.h"

#include "core/bzip2/blockencoder.h"
#include "core/bzip2/crc.h"
#include "core/bzip2/format.h"
#include "core/bzip2/workerpool.h"

#include <algorithm>
#include <new>

namespace bzip2 {
namespace {

// The first-stage bytes one block of `level` holds, 19 below the decoders'
// limit as the reference library keeps them.
std::uint32_t Rle1Capacity(int level) {
    // The level is clamped to 1..kLevel, so the capacity is 100000 per level plus the fixed margin
    // between kMaxRle1Bytes and kMaxBlockBytes.
    return kMaxRle1Bytes - kMaxBlockBytes +
           100000u * static_cast<std::uint32_t>(std::clamp(level, 1, kLevel));
}

} // namespace

// Jobs are recycled through m_spare, so `block` and `bits` keep their buffers from one block to
// the next.
struct ParallelWriter::Job {
    std::vector<std::uint8_t> block; // first-stage coded bytes
    BitWriter bits;                  // the compressed block
    std::uint64_t bitCount = 0;
    std::uint32_t crc = 0;
    int result = 0;
    bool done = false; // guarded by the writer's mutex
};

// The header ("BZh" and the clamped level digit) only goes into m_out here; it reaches the sink
// with the first flush, or at Close for an empty stream.
ParallelWriter::ParallelWriter(Sink sink, ParallelOptions options, int level)
    : m_sink(std::move(sink)), m_rle1(Rle1Capacity(level)),
      m_pool(std::make_unique<WorkerPool>(options.threads)) {
    m_maxInFlight = static_cast<std::size_t>(m_pool->Size()) * std::max(1u, options.blocksPerThread);
    m_out.Put(24, 0x425A68); // "BZh"
    m_out.Put(8, static_cast<std::uint32_t>('0' + std::clamp(level, 1, kLevel)));
}

// Setting m_cancel first makes any job body that still runs skip encoding; its lambda uses this
// object's mutex and condition variable.
ParallelWriter::~ParallelWriter() {
    m_cancel = true;
    m_pool.reset(); // waits for running blocks; queued ones never start
}

// The first failure is kept for later calls, but this call returns the code it was given.
int ParallelWriter::Fail(int code, const char* detail) {
    if (m_state >= 0) {
        m_state = code;
        m_detail = detail;
    }
    m_cancel = true;
    return code;
}

// m_state is 0 while writing, 1 after a successful Close, and negative after a failure. A call
// after Close gets kNotWriting, and a call after a failure gets the stored failure code.
int ParallelWriter::Write(const void* data, std::size_t length) {
    if (m_state != 0) {
        return m_state < 0 ? m_state : kNotWriting;
    }
    try {
        return WriteBytes(static_cast<const std::uint8_t*>(data), length);
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemory, "out of memory");
    }
}

int ParallelWriter::Close() {
    if (m_state != 0) {
        return m_state < 0 ? m_state : kNotWriting;
    }
    try {
        return Finish();
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemory, "out of memory");
    }
}

// Add takes only as many bytes as fit in the current block. A full block is submitted, and the
// rest of the input goes into a fresh one. A partly filled block waits for more writes or for
// Close.
int ParallelWriter::WriteBytes(const std::uint8_t* p, std::size_t length) {
    while (length > 0) {
        std::size_t taken = m_rle1.Add(p, length);
        p += taken;
        length -= taken;
        if (m_rle1.Full()) {
            if (int r = SubmitBlock(); r != kOk) {
                return r;
            }
        }
    }
    return kOk;
}

// The partial last block is submitted, then every block is emitted in order before the end magic
// and the combined CRC. m_out.Finish hands over the remaining bits as the final bytes, and state 1
// rejects any further calls.
int ParallelWriter::Finish() {
    if (!m_rle1.Empty()) {
        if (int r = SubmitBlock(); r != kOk) {
            return r;
        }
    }
    while (!m_inFlight.empty()) {
        if (int r = EmitOldest(); r != kOk) {
            return r;
        }
    }
    m_out.Put48(kEndMagic);
    m_out.Put(32, m_combinedCrc);
    const std::vector<std::uint8_t>& tail = m_out.Finish();
    if (!tail.empty() && !m_sink(tail.data(), tail.size())) {
        return Fail(kSinkFailed, "the sink refused the end of the stream");
    }
    m_state = 1;
    return kOk;
}

// The loop applies back-pressure: the oldest blocks are emitted, which waits for them, until fewer
// than m_maxInFlight are pending. This bounds memory.
int ParallelWriter::SubmitBlock() {
    while (m_inFlight.size() >= m_maxInFlight) {
        if (int r = EmitOldest(); r != kOk) {
            return r;
        }
    }
    std::unique_ptr<Job> job;
    if (!m_spare.empty()) {
        job = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        job = std::make_unique<Job>();
    }
    m_rle1.Finish(job->block);
    job->done = false;
    // The raw pointer stays valid because m_inFlight owns the job until EmitOldest has waited for
    // `done` and moved it to m_spare.
    Job* j = job.get();
    m_inFlight.push_back(std::move(job));
    m_pool->Submit([this, j] {
        int result = kOk;
        if (!m_cancel) {
            try {
                thread_local BlockEncoder encoder;
                std::uint64_t expanded = 0;
                // The block CRC is computed over the bytes the first-stage form expands to, not
                // over the coded bytes.
                j->crc = Rle1BlockCrc(j->block.data(), j->block.size(), &expanded);
                j->bits.Clear();
                result = encoder.Encode(j->block.data(), static_cast<std::uint32_t>(j->block.size()), j->crc,
                                        j->bits) == 0
                             ? kOk
                             : kEncodeFailed;
                j->bitCount = j->bits.BitCount();
            } catch (const std::bad_alloc&) {
                result = kOutOfMemory;
            }
        }
        {
            std::lock_guard lock(m_mutex);
            j->result = result;
            j->done = true;
        }
        m_done.notify_all();
    });
    return kOk;
}

// Waits for the oldest block, appends its bits to the stream and hands every
// whole byte to the sink.
int ParallelWriter::EmitOldest() {
    // Blocks are emitted in submission order, so the stream order and the combined CRC match the
    // input order whatever order the workers finish in.
    Job* j = m_inFlight.front().get();
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [j] { return j->done; });
    }
    if (j->result != kOk) {
        return Fail(j->result,
                    j->result == kOutOfMemory ? "out of memory" : "a block could not be compressed");
    }
    m_combinedCrc = CombineCrc(m_combinedCrc, j->crc);
    const std::vector<std::uint8_t>& bytes = j->bits.Finish();
    // Blocks are not byte-aligned in a bzip2 stream, so exactly bitCount bits are appended,
    // continuing from the previous block's last bit.
    m_out.PutBits(bytes.data(), j->bitCount);
    m_spare.push_back(std::move(m_inFlight.front()));
    m_inFlight.pop_front();
    return Flush();
}

// Only whole bytes go to the sink; the remaining 0 to 7 bits stay in m_out for the next block or
// the end marker.
int ParallelWriter::Flush() {
    m_out.TakeWholeBytes(m_outBytes);
    if (m_outBytes.empty()) {
        return kOk;
    }
    if (!m_sink(m_outBytes.data(), m_outBytes.size())) {
        return Fail(kSinkFailed, "the sink refused compressed bytes");
    }
    return kOk;
}

} // namespace bzip2
