// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/bzip2compressor.h"

#include <algorithm>
#include <atomic>
#include <bzlib.h>
#include <new>

namespace {

constexpr int kVerbosity = 0;
// Passed unchanged to BZ2_bzCompressInit, where it bounds the effort the block sorter spends on
// repetitive input before it switches to its fallback sort.
constexpr int kWorkFactor = 30;
// Each filled buffer of this size reaches the sink in one call.
constexpr std::size_t kOutputSize = 1u << 20;
// libbz2 counts in unsigned int; larger requests are handed over in pieces.
constexpr std::size_t kMaxPiece = 1u << 30;

class LibraryCompressor final : public Bzip2Compressor {
public:
    explicit LibraryCompressor(Sink sink) : m_sink(std::move(sink)) {}
    ~LibraryCompressor() override {
        // A failed Init leaves the library state unset, so it is only ended when
        // BZ2_bzCompressInit succeeded.
        if (m_initialised) {
            BZ2_bzCompressEnd(&m_stream);
        }
    }
    LibraryCompressor(const LibraryCompressor&) = delete;
    LibraryCompressor& operator=(const LibraryCompressor&) = delete;

    bool Init(int level) {
        // nothrow turns an allocation failure into false, so the factory returns nullptr instead
        // of throwing.
        m_output.reset(new (std::nothrow) char[kOutputSize]);
        if (!m_output || BZ2_bzCompressInit(&m_stream, level, kVerbosity, kWorkFactor) != BZ_OK) {
            return false;
        }
        m_initialised = true;
        return true;
    }

    int Write(const void* data, std::size_t length) override {
        if (m_state != kOk) {
            return m_state;
        }
        const char* in = static_cast<const char*>(data);
        // A length of 0 returns kOk without calling the library. For example, 3 GiB goes in as
        // three 1 GiB pieces.
        while (length > 0) {
            const std::size_t piece = std::min(length, kMaxPiece);
            m_stream.next_in = const_cast<char*>(in);
            m_stream.avail_in = static_cast<unsigned>(piece);
            // Run with BZ_RUN returns kOk only once avail_in is 0, so the whole piece has been
            // consumed before `in` advances.
            if (int r = Run(BZ_RUN); r != kOk) {
                return r;
            }
            in += piece;
            length -= piece;
        }
        return kOk;
    }

    int Finish() override {
        if (m_state != kOk) {
            return m_state;
        }
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        int r = Run(BZ_FINISH);
        if (r == kOk) {
            // After the end marker is written, later Write or Finish calls return kFailed without
            // touching the ended stream.
            m_state = kFailed; // the stream is complete: nothing more may follow
        }
        return r;
    }

private:
    // Compresses until the input is taken (BZ_RUN) or the stream has ended
    // (BZ_FINISH), handing every full output buffer, and at the end the rest,
    // to the sink.
    int Run(int action) {
        for (;;) {
            m_stream.next_out = m_output.get();
            m_stream.avail_out = kOutputSize;
            const int rc = BZ2_bzCompress(&m_stream, action);
            // BZ_FINISH_OK means more output remains, so the loop goes on until BZ_STREAM_END.
            const bool ok = action == BZ_RUN ? rc == BZ_RUN_OK : rc == BZ_FINISH_OK || rc == BZ_STREAM_END;
            if (!ok) {
                // The failure is latched in m_state, so every later call returns the same code.
                return m_state = kFailed;
            }
            const std::size_t produced = kOutputSize - m_stream.avail_out;
            if (produced > 0 && !m_sink(reinterpret_cast<const std::uint8_t*>(m_output.get()), produced)) {
                return m_state = kSinkFailed;
            }
            if (action == BZ_RUN ? m_stream.avail_in == 0 : rc == BZ_STREAM_END) {
                return kOk;
            }
        }
    }

    Sink m_sink;
    bz_stream m_stream{};
    bool m_initialised = false;
    std::unique_ptr<char[]> m_output;
    int m_state = kOk;
};

// Atomic so the factory can be replaced while other threads create compressors; null selects the
// library compressor.
std::atomic<Bzip2CompressorFactory> g_factory{nullptr};

} // namespace

std::unique_ptr<Bzip2Compressor> MakeLibraryBzip2Compressor(int level, Bzip2Compressor::Sink sink) {
    if (level < 1 || level > 9) {
        return nullptr;
    }
    auto compressor =
        std::unique_ptr<LibraryCompressor>(new (std::nothrow) LibraryCompressor(std::move(sink)));
    if (!compressor || !compressor->Init(level)) {
        return nullptr;
    }
    return compressor;
}

void SetBzip2CompressorFactory(Bzip2CompressorFactory factory) {
    g_factory.store(factory);
}

Bzip2CompressorFactory CurrentBzip2CompressorFactory() {
    Bzip2CompressorFactory factory = g_factory.load();
    return factory ? factory : &MakeLibraryBzip2Compressor;
}
