// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/parallelreader.h"

#include "core/bzip2/bitreader.h"
#include "core/bzip2/blockdecoder.h"
#include "core/bzip2/crc.h"
#include "core/bzip2/format.h"
#include "core/bzip2/workerpool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace bzip2 {
namespace {

// Each source call asks for this many bytes (1 MiB); Trim also measures in these chunks and
// compacts the window only once 4 of them can be dropped.
constexpr std::size_t kInputChunk = std::size_t(1) << 20;
// No valid block is longer: at most 900 001 symbols of at most 20 bits, plus
// selectors and tables.
constexpr std::uint64_t kMaxCompressedBlock = 2560u * 1024u;

} // namespace

// One speculative decode of one candidate. The Candidate and the worker's lambda share it through
// shared_ptr, so a job the reader abandons and drops stays alive until its worker has finished
// with it.
struct ParallelReader::Job {
    std::vector<std::uint8_t> data; // compressed bytes from the block's first byte on
    std::uint64_t dataBit = 0;      // absolute bit position of data[0]
    std::uint64_t startBit = 0;     // absolute bit position of the block magic
    bool cutAtCandidate = false;    // data ends at the next candidate, which may be false
    bool cutAtInputEnd = false;     // data ends where the input ends
    DecodedBlock block;
    BlockStatus status = BlockStatus::Corrupt;
    bool outOfMemory = false;
    bool done = false; // guarded by the reader's mutex
    // Set by the reader thread without the mutex and read by the worker before it decodes; a
    // decode already under way still runs to the end, and its result is simply never waited for.
    std::atomic<bool> abandoned{false};
};

// The in-flight limit is workers times blocks per worker, with at least one per worker; for
// example, 8 workers and blocksPerThread 2 allow 16 jobs.
ParallelReader::ParallelReader(Source source, ParallelOptions options)
    : m_source(std::move(source)), m_pool(std::make_unique<WorkerPool>(options.threads)) {
    m_maxInFlight = static_cast<std::size_t>(m_pool->Size()) * std::max(1u, options.blocksPerThread);
}

// m_cancel is set first so that job bodies still to run skip decoding. The pool is then destroyed
// explicitly, because workers touch m_mutex, m_done and m_cancel and must be gone before those
// members are.
ParallelReader::~ParallelReader() {
    m_cancel = true;
    m_pool.reset();
}

// The first failure wins: its code and detail are kept and every later call returns them,
// including every later Read. Setting m_cancel makes queued decodes skip their work.
int ParallelReader::Fail(int code, std::string detail) {
    if (m_state == 0) {
        m_state = code;
        m_detail = std::move(detail);
    }
    m_cancel = true;
    return m_state;
}

// Only bad_alloc is turned into a result code; other exceptions propagate to the caller.
int ParallelReader::Read(void* buffer, std::size_t capacity, std::size_t* delivered) {
    *delivered = 0;
    if (m_state != 0) {
        return m_state;
    }
    try {
        return ReadBytes(static_cast<std::uint8_t*>(buffer), capacity, delivered);
    } catch (const std::bad_alloc&) {
        return Fail(kOutOfMemory, "out of memory");
    }
}

// The first request reads and checks the header. After that the loop drains the current block
// through the first-stage decoder, and once that block is used up it fetches the next one in
// stream order. This repeats until the buffer is full or the stream has finished.
int ParallelReader::ReadBytes(std::uint8_t* out, std::size_t capacity, std::size_t* delivered) {
    if (!m_started) {
        if (int r = Start(); r != kOk) {
            return r;
        }
    }
    while (*delivered < capacity) {
        if (m_current) {
            std::size_t n = m_rle1.Produce(out + *delivered, capacity - *delivered);
            *delivered += n;
            if (m_rle1.Done()) {
                m_current.reset();
            }
            continue;
        }
        if (m_finished) {
            break;
        }
        if (int r = NextBlock(); r != kOk) {
            return r;
        }
    }
    // The buffer filled up exactly as a block ran out. Checking the end marker now makes a damaged
    // marker fail this request, not a later one that would deliver nothing.
    if (!m_current && !m_finished) {
        return CheckEndIfNext();
    }
    return kOk;
}

// After a request that ended with a block: when the end-of-stream marker comes
// next and all of it is there, it is checked now. The next block, or an input
// that ends before the marker is whole, is left for the next request.
int ParallelReader::CheckEndIfNext() {
    // The end marker is the magic plus the 32-bit combined CRC, so all of these bits must lie
    // after m_expectedBit for it to be checked.
    const std::uint64_t needBits = m_expectedBit + kMagicBits + 32;
    while (m_scanned * 8 < needBits && !m_inputEnd) {
        if (int r = ReadInput(); r != kOk) {
            return r;
        }
    }
    DropStale();
    // A block magic at the expected bit means more data follows; that block is left for the next
    // request.
    if (!m_candidates.empty() && m_candidates.front().bit == m_expectedBit) {
        if (!m_candidates.front().end) {
            return kOk;
        }
        // The end marker is there but not all of it has arrived yet, which can only happen at the
        // end of the input; that case is reported by the next request.
        if (WindowEndBit() < needBits) {
            return kOk;
        }
        return ReadEndOfStream();
    }
    // Nothing starts at the expected bit, yet the input reaches past where a marker would end; so
    // neither a block nor the end can follow here.
    if (WindowEndBit() < needBits) {
        return kOk;
    }
    return Fail(kCorrupt, "no block starts where the previous one ends");
}

// Needs the 4 header bytes "BZh" and a digit. The digit gives the decoders' size limit: 'BZh9'
// gives 900000. The first block then starts at bit 32.
int ParallelReader::Start() {
    while (m_windowLength < 4 && !m_inputEnd) {
        if (int r = ReadInput(); r != kOk) {
            return r;
        }
    }
    if (m_windowLength < 4) {
        return Fail(kTruncated, "the input ends before the stream header");
    }
    const std::uint8_t* h = m_window.data();
    if (h[0] != 'B' || h[1] != 'Z' || h[2] != 'h' || h[3] < '1' || h[3] > '9') {
        return Fail(kNotBzip2, "no bzip2 stream header");
    }
    m_maxBlockBytes = 100000u * static_cast<std::uint32_t>(h[3] - '0');
    m_expectedBit = 32;
    m_started = true;
    return kOk;
}

// Compacts the window, appends one chunk from the source and scans the new bytes for magics. Each
// hit is appended to m_candidates in order with no job yet.
int ParallelReader::ReadInput() {
    if (m_inputEnd) {
        return kOk;
    }
    Trim();
    if (m_window.size() < m_windowLength + kInputChunk) {
        m_window.resize(m_windowLength + kInputChunk);
    }
    std::ptrdiff_t n = m_source(m_window.data() + m_windowLength, kInputChunk);
    // A negative count, or a count larger than requested, is treated as a failed source. A count
    // of 0 marks the end of the input.
    if (n < 0 || static_cast<std::size_t>(n) > kInputChunk) {
        return Fail(kSourceFailed, "the compressed input could not be read");
    }
    m_windowLength += static_cast<std::size_t>(n);
    if (n == 0) {
        m_inputEnd = true;
    }

    // A magic needs 7 bytes: the last 6 are scanned once more input is there.
    std::size_t from = static_cast<std::size_t>(m_scanned - m_windowBase);
    std::size_t to = m_windowLength;
    if (!m_inputEnd) {
        // A hit needs 7 bytes from its first byte on, so until the input ends the last 6 bytes are
        // held back and scanned with the next chunk. For example, a window of 1048576 bytes is
        // scanned up to byte 1048570.
        to = to >= 6 ? to - 6 : 0;
    }
    if (to > from) {
        m_scanner.Scan(m_window.data(), m_windowLength, from, to, m_windowBase * 8, m_newHits);
        for (const MagicHit& hit : m_newHits) {
            m_candidates.push_back({hit.bit, hit.end, nullptr});
        }
        m_newHits.clear();
        // m_scanned is an absolute byte offset, so it stays valid when Trim moves the window base.
        m_scanned = m_windowBase + to;
    }
    return kOk;
}

// Forgets the compressed bytes before the expected block: every block that
// started there has been dispatched with its own copy.
void ParallelReader::Trim() {
    // Keeps everything from the earliest byte still needed: the expected block, the first
    // candidate, or the first byte not yet scanned. The vector's capacity is kept; only the valid
    // length shrinks.
    std::uint64_t keep = m_expectedBit / 8;
    if (!m_candidates.empty()) {
        keep = std::min(keep, m_candidates.front().bit / 8);
    }
    keep = std::min(keep, m_scanned);
    if (keep < m_windowBase + 4 * kInputChunk) {
        return;
    }
    std::size_t drop = static_cast<std::size_t>(keep - m_windowBase);
    std::memmove(m_window.data(), m_window.data() + drop, m_windowLength - drop);
    m_windowLength -= drop;
    m_windowBase = keep;
}

// Candidates before the expected bit were chance patterns inside a block that has since been
// decoded. Their jobs are abandoned and no longer count as in flight. m_undispatched moves down
// with each pop, because indexes into the deque shift.
void ParallelReader::DropStale() {
    while (!m_candidates.empty() && m_candidates.front().bit < m_expectedBit) {
        if (m_candidates.front().job) {
            m_candidates.front().job->abandoned = true;
            --m_jobsInFlight;
        }
        m_candidates.pop_front();
        if (m_undispatched > 0) {
            --m_undispatched;
        }
    }
}

// Picks how many bytes to copy for the candidate. If the next candidate is near enough, the copy
// stops 8 bytes past it. Otherwise it is the largest possible block if that much is in the window,
// then whatever is left at the input's end. If none of these fits, the call returns false.
// `unlimited` ignores the next candidate and is used for the retry.
bool ParallelReader::TryDispatch(std::size_t index, bool unlimited) {
    Candidate& c = m_candidates[index];
    const std::uint64_t windowEnd = m_windowBase + m_windowLength;
    const std::uint64_t startByte = c.bit / 8;
    const std::uint64_t maxEnd = startByte + kMaxCompressedBlock;
    std::uint64_t endByte = 0;
    bool cutAtCandidate = false, cutAtInputEnd = false;
    if (!unlimited && index + 1 < m_candidates.size() && m_candidates[index + 1].bit / 8 + 8 < maxEnd) {
        // Most likely the block ends at the next candidate; a few bytes more let
        // the decoder read its last bits without running dry.
        endByte = std::min(m_candidates[index + 1].bit / 8 + 8, windowEnd);
        cutAtCandidate = true;
    } else if (maxEnd <= windowEnd) {
        endByte = maxEnd;
    } else if (m_inputEnd) {
        endByte = windowEnd;
        cutAtInputEnd = true;
    } else {
        return false; // more input first
    }

    auto job = std::make_shared<Job>();
    auto first = m_window.begin() + static_cast<std::ptrdiff_t>(startByte - m_windowBase);
    job->data.assign(first, first + static_cast<std::ptrdiff_t>(endByte - startByte));
    job->dataBit = startByte * 8;
    job->startBit = c.bit;
    job->cutAtCandidate = cutAtCandidate;
    job->cutAtInputEnd = cutAtInputEnd;
    // On a retry the earlier job is replaced; marking it abandoned lets it skip its work if it has
    // not started.
    if (c.job) {
        c.job->abandoned = true;
    }
    c.job = job;
    // The lambda captures `this`, which relies on the destructor stopping the pool before the
    // members it uses are destroyed. Each worker thread keeps its own decoder. The start offset
    // passed is the magic's bit within data[0], from 0 to 7.
    m_pool->Submit([this, job] {
        BlockStatus status = BlockStatus::Corrupt;
        if (!job->abandoned && !m_cancel) {
            try {
                thread_local BlockDecoder decoder;
                status = decoder.Decode(job->data.data(), job->data.size(), job->startBit - job->dataBit,
                                        m_maxBlockBytes, job->block);
            } catch (const std::bad_alloc&) {
                job->outOfMemory = true;
            }
        }
        {
            // `done` is set under the mutex so that a waiter checking its predicate cannot miss
            // this notify.
            std::lock_guard lock(m_mutex);
            job->status = status;
            job->done = true;
        }
        m_done.notify_all();
    });
    return true;
}

// Keeps the workers busy: dispatches candidates in order while fewer than the
// allowed blocks are in flight, reading input as they need it. Read-ahead stops
// at a bound unless the oldest block itself waits for input.
int ParallelReader::Pump() {
    // Bounds read-ahead past the expected byte. For example, 16 jobs in flight allow 17 times the
    // largest compressed block.
    const std::uint64_t readAheadLimit = (m_maxInFlight + 1) * kMaxCompressedBlock;
    for (;;) {
        DropStale();
        // End-of-stream candidates need no decoding, so dispatch passes over them.
        while (m_undispatched < m_candidates.size() && m_candidates[m_undispatched].end) {
            ++m_undispatched;
        }
        if (m_jobsInFlight >= m_maxInFlight) {
            return kOk;
        }
        // Dispatch fails only for want of input, so the loop reads more and tries again, unless
        // the input has ended.
        if (m_undispatched < m_candidates.size() && TryDispatch(m_undispatched, false)) {
            ++m_undispatched;
            ++m_jobsInFlight;
            continue;
        }
        if (m_inputEnd) {
            return kOk;
        }
        // Past the bound only the expected block may read on: to find its magic
        // or to take in all of its bytes. Both need a bounded amount.
        const std::uint64_t expectedByte = m_expectedBit / 8;
        bool frontWaits = false;
        // The expected block is still waiting if its magic may yet be found (the scan has not
        // passed its byte), or if it has been found but has no job yet.
        if (m_candidates.empty() || m_candidates.front().bit != m_expectedBit) {
            frontWaits = m_scanned <= expectedByte;
        } else {
            frontWaits = !m_candidates.front().end && !m_candidates.front().job;
        }
        if (!frontWaits && m_windowBase + m_windowLength - expectedByte > readAheadLimit) {
            return kOk;
        }
        if (int r = ReadInput(); r != kOk) {
            return r;
        }
    }
}

// Waits for the block at the expected bit, skipping stale candidates, dispatching it if needed and
// retrying after a cut at a false candidate. On success it makes that block current and moves the
// expected bit to the block's end.
int ParallelReader::NextBlock() {
    for (;;) {
        if (int r = Pump(); r != kOk) {
            return r;
        }
        DropStale();
        const std::uint64_t expectedByte = m_expectedBit / 8;
        if (m_candidates.empty() || m_candidates.front().bit != m_expectedBit) {
            // The scan has passed the expected byte with no candidate there. This is truncation if
            // the input ended before an end marker could fit; otherwise it is corruption.
            if (m_scanned > expectedByte) {
                if (m_inputEnd && WindowEndBit() < m_expectedBit + kMagicBits + 32) {
                    return Fail(kTruncated, "the input ends before the end-of-stream marker");
                }
                return Fail(kCorrupt, "no block starts where the previous one ends");
            }
            if (m_inputEnd) {
                return Fail(kTruncated, "the input ends before the end-of-stream marker");
            }
            if (int r = ReadInput(); r != kOk) {
                return r;
            }
            continue;
        }
        Candidate& c = m_candidates.front();
        if (c.end) {
            return ReadEndOfStream();
        }
        // This happens when Pump stopped at the in-flight limit before reaching the front; the
        // expected block is dispatched anyway. Index 0 now has a job, so m_undispatched is at
        // least 1.
        if (!c.job) {
            if (!TryDispatch(0, false)) {
                if (int r = ReadInput(); r != kOk) {
                    return r;
                }
                continue;
            }
            ++m_jobsInFlight;
            m_undispatched = std::max<std::size_t>(m_undispatched, 1);
        }
        std::shared_ptr<Job> job = c.job;
        {
            std::unique_lock lock(m_mutex);
            m_done.wait(lock, [&job] { return job->done; });
        }
        if (job->outOfMemory) {
            return Fail(kOutOfMemory, "out of memory");
        }
        switch (job->status) {
        case BlockStatus::Ok:
            // The block's stored CRC joins the combined CRC in stream order. endBit is relative to
            // data[0], so adding dataBit gives the absolute bit where the next block or the end
            // marker must start.
            m_combinedCrc = CombineCrc(m_combinedCrc, job->block.storedCrc);
            m_expectedBit = job->dataBit + job->block.endBit;
            m_candidates.pop_front();
            --m_jobsInFlight;
            if (m_undispatched > 0) {
                --m_undispatched;
            }
            // m_current keeps the job, and with it the block's first-stage bytes that m_rle1
            // reads, alive until the block has been delivered in full.
            m_rle1.Reset(job->block.rle1.data(), job->block.rle1.size());
            m_current = std::move(job);
            return kOk;
        case BlockStatus::Truncated:
            // The candidate entry already counts as in flight, so the retry does not count it
            // again; TryDispatch abandons the cut job.
            if (job->cutAtCandidate) {
                // The next candidate was a chance pattern inside this block: decode
                // again with all the bytes the block can have.
                while (!TryDispatch(0, true)) {
                    if (int r = ReadInput(); r != kOk) {
                        return r;
                    }
                }
                continue;
            }
            // A block given the largest possible size that still ran out of bytes cannot be valid,
            // unless the input simply ended.
            if (job->cutAtInputEnd) {
                return Fail(kTruncated, "the input ends inside a block");
            }
            return Fail(kCorrupt, "a block does not end within the largest possible size");
        case BlockStatus::Unsupported:
            return Fail(kUnsupported, "a randomised block of bzip2 0.9.0");
        case BlockStatus::OverfullCode:
            return Fail(kUnsupported, "a block whose Huffman code over-fills its code space (bit " +
                                          std::to_string(m_expectedBit) + ")");
        case BlockStatus::Corrupt:
            break;
        }
        return Fail(kCorrupt, "a block is damaged (bit " + std::to_string(m_expectedBit) + ")");
    }
}

// Adding 7 before dividing rounds up to whole bytes: an end at bit 1080 gives 135 bytes, and at
// bit 1081 gives 136.
std::uint64_t ParallelReader::StreamBytes() const {
    return (m_expectedBit + kMagicBits + 32 + 7) / 8;
}

// Reads the 32-bit CRC that follows the end magic, relative to the window base, and compares it
// with the combined CRC. On a match every remaining job is abandoned and the candidate bookkeeping
// is reset. Bytes after the marker are never examined.
int ParallelReader::ReadEndOfStream() {
    const std::uint64_t needBits = m_expectedBit + kMagicBits + 32;
    while (WindowEndBit() < needBits) {
        if (m_inputEnd) {
            return Fail(kTruncated, "the input ends inside the end-of-stream marker");
        }
        if (int r = ReadInput(); r != kOk) {
            return r;
        }
    }
    BitReader in(m_window.data(), m_windowLength, m_expectedBit + kMagicBits - m_windowBase * 8);
    std::uint32_t stored = in.Get(32);
    if (stored != m_combinedCrc) {
        return Fail(kCorrupt, "the combined CRC of the stream does not match");
    }
    m_finished = true;
    for (Candidate& c : m_candidates) {
        if (c.job) {
            c.job->abandoned = true;
        }
    }
    m_candidates.clear();
    m_jobsInFlight = 0;
    m_undispatched = 0;
    return kOk;
}

} // namespace bzip2
