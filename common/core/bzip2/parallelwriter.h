// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bzip2/bitwriter.h"
#include "core/bzip2/format.h"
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

// Writes one standard bzip2 stream ("BZh9" at the default level 9) whose blocks
// are compressed on all cores. The caller's thread runs the cheap first stage,
// which decides where each block ends (as many bytes as one block of the level
// can hold, as the reference library fills them), and joins the compressed
// blocks bit for bit, in order, with the combined CRC at the end. Any bzip2
// decoder reads the result.
//
// Memory stays bounded whatever the input: at most threads * blocksPerThread
// blocks are in flight, each holding under 1 MB of coded input.
class ParallelWriter {
public:
    // Receives the stream's bytes in order, always on the caller's thread (inside
    // Write and Close). Returns false when it could not take them.
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t length)>;

    enum Result {
        kOk = 0,
        kSinkFailed = -1,   // the sink refused bytes
        kEncodeFailed = -2, // the suffix sorter failed (out of memory)
        kNotWriting = -3,   // Write or Close after Close or after a failure
        kOutOfMemory = -4,  // a buffer could not be allocated
    };

    // `level` 1 to 9: blocks of level * 100 000 bytes, as bzip2 -1 to -9 make them.
    explicit ParallelWriter(Sink sink, ParallelOptions options = {}, int level = kLevel);
    // Without Close the stream is abandoned: the workers stop and nothing more
    // reaches the sink.
    ~ParallelWriter();
    ParallelWriter(const ParallelWriter&) = delete;
    ParallelWriter& operator=(const ParallelWriter&) = delete;

    int Write(const void* data, std::size_t length);
    // Compresses what is left and writes the end of the stream.
    int Close();

    // What failed, for diagnostics; empty while all is well.
    const std::string& ErrorDetail() const { return m_detail; }

private:
    struct Job;

    int WriteBytes(const std::uint8_t* data, std::size_t length);
    int Finish();
    int SubmitBlock();
    int EmitOldest();
    int Flush();
    int Fail(int code, const char* detail);

    Sink m_sink;
    std::size_t m_maxInFlight;
    Rle1Encoder m_rle1;
    BitWriter m_out;
    std::vector<std::uint8_t> m_outBytes;
    std::uint32_t m_combinedCrc = 0;
    int m_state = 0; // 0 writing, 1 closed, negative: failed with that code
    std::string m_detail;

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<Job>> m_inFlight;
    std::vector<std::unique_ptr<Job>> m_spare;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<WorkerPool> m_pool; // last: stopped first
};

} // namespace bzip2
