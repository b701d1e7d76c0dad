// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bzip2/magicscanner.h"
#include "core/bzip2/paralleloptions.h"
#include "core/bzip2/rle1.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bzip2 {

class WorkerPool;

// Reads one bzip2 stream (any writer's: the bzip2 tool, the library, the
// ParallelWriter) and decodes its blocks on all cores, delivering the bytes in
// order.
//
// Blocks are found by their magic at any bit position. A magic can also occur by
// chance inside compressed data, so every place is only a candidate: blocks are
// decoded speculatively from each candidate, and in stream order only the block
// that starts exactly where the previous one ended counts; its end, known from
// decoding it, names the next. Every block CRC and the combined CRC are checked
// before the end is reported. A block's bytes are delivered once its CRC has
// matched; a damaged or truncated stream ends in an error, never in a short but
// apparently complete read.
//
// The reader stops after the end-of-stream marker and its CRC: bytes after it
// (padding, a further stream, other data) are not looked at, as the library's
// stream reader does.
//
// Memory stays bounded: at most threads * blocksPerThread blocks in flight, each
// under 1 MB once decoded (the first-stage coded form, expanded only while it is
// copied to the caller) plus its compressed input.
class ParallelReader {
public:
    // Fills the buffer with the next compressed bytes; returns how many, 0 at the
    // end of the input, negative on failure.
    using Source = std::function<std::ptrdiff_t(std::uint8_t* buffer, std::size_t capacity)>;

    enum Result {
        kOk = 0,
        kSourceFailed = -1, // the source reported a failure
        kNotBzip2 = -2,     // no "BZh1" to "BZh9" header
        kCorrupt = -3,      // a block or the combined CRC does not match, or a block is malformed
        kTruncated = -4,    // the input ends before the end-of-stream marker
        kUnsupported = -5,  // a randomised block (bzip2 0.9.0) or an over-full Huffman code;
                            // the library's reader reads these
        kOutOfMemory = -6,  // a buffer could not be allocated
    };

    explicit ParallelReader(Source source, ParallelOptions options = {});
    ~ParallelReader();
    ParallelReader(const ParallelReader&) = delete;
    ParallelReader& operator=(const ParallelReader&) = delete;

    // Delivers up to `capacity` bytes. Fewer than asked only at the end of the
    // stream, after every CRC has matched. A failure is final. A request that
    // ends exactly with the last block also checks the end-of-stream marker that
    // follows, when its bytes are there, as the bzip2 library's reader does: a
    // damaged marker fails the request that would deliver the last bytes.
    int Read(void* buffer, std::size_t capacity, std::size_t* delivered);

    bool Finished() const { return m_finished; }
    // Once finished: the bytes of input the stream took, from its header to the
    // end of the byte that holds the last bit of its combined CRC.
    std::uint64_t StreamBytes() const;
    const std::string& ErrorDetail() const { return m_detail; }

private:
    struct Job;
    struct Candidate {
        std::uint64_t bit;
        bool end;
        std::shared_ptr<Job> job;
    };

    int ReadBytes(std::uint8_t* out, std::size_t capacity, std::size_t* delivered);
    int Start();
    int ReadInput();
    int Pump();
    bool TryDispatch(std::size_t index, bool unlimited);
    void DropStale();
    int NextBlock();
    int ReadEndOfStream();
    int CheckEndIfNext();
    void Trim();
    int Fail(int code, std::string detail);
    std::uint64_t WindowEndBit() const { return (m_windowBase + m_windowLength) * 8; }

    Source m_source;
    std::size_t m_maxInFlight;
    MagicScanner m_scanner;

    std::vector<std::uint8_t> m_window; // compressed bytes from m_windowBase on
    std::size_t m_windowLength = 0;     // of which valid
    std::uint64_t m_windowBase = 0;
    std::uint64_t m_scanned = 0; // absolute byte: candidates before it are known
    bool m_inputEnd = false;
    std::vector<MagicHit> m_newHits;

    std::deque<Candidate> m_candidates; // in stream order, from the expected block on
    std::size_t m_undispatched = 0;     // index of the first candidate without a job
    std::size_t m_jobsInFlight = 0;     // candidates before m_undispatched with a job
    std::uint64_t m_expectedBit = 0;    // where the next block or the end must start
    std::uint32_t m_maxBlockBytes = 0;
    std::uint32_t m_combinedCrc = 0;

    std::shared_ptr<Job> m_current; // the block being delivered
    Rle1Decoder m_rle1;
    bool m_started = false;
    bool m_finished = false;
    int m_state = 0;
    std::string m_detail;

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<WorkerPool> m_pool; // last: stopped first
};

} // namespace bzip2
