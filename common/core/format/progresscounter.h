// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/valueformatter.h"

#include <atomic>
#include <cstdint>

// What a progress display shows at one moment, derived from a counter.
struct ProgressFigures {
    std::uint64_t percent = 0;        // truncated
    std::uint64_t bytesPerSecond = 0; // truncated
    std::uint64_t elapsedSeconds = 0;
    std::uint64_t remainingSeconds = 0;
};

// Bytes moved by a drive or image file object since an operation started. The
// worker adds to it; the user interface reads it from another thread, so the
// shared values are atomics.
class ProgressCounter {
public:
    ProgressCounter() = default;
    ProgressCounter(const ProgressCounter& other);
    ProgressCounter& operator=(const ProgressCounter& other);

    void Start(std::uint64_t bytesTotal, std::uint32_t floppyFlag);
    // Start with an explicit tick, for callers that keep their own clock.
    void StartAt(std::uint32_t tick, std::uint64_t bytesTotal, std::uint32_t floppyFlag);
    void Add(std::uint64_t bytes) { m_bytesDone.fetch_add(bytes, std::memory_order_relaxed); }
    // A new total for a transfer whose size becomes known (or better guessed)
    // on the way.
    void SetTotal(std::uint64_t bytesTotal) { m_bytesTotal.store(bytesTotal, std::memory_order_relaxed); }

    std::uint64_t BytesDone() const { return m_bytesDone.load(std::memory_order_relaxed); }
    std::uint64_t BytesTotal() const { return m_bytesTotal.load(std::memory_order_relaxed); }
    std::uint32_t StartTick() const { return m_startTick.load(std::memory_order_relaxed); }
    // A formatter with the counter's floppy flag. Returned by value: the worker
    // may restart the counter while the user interface formats its sizes.
    CValueFormatter Formatter() const {
        return CValueFormatter{m_floppyFlag.load(std::memory_order_relaxed)};
    }

    ProgressFigures FiguresAt(std::uint32_t now) const;

private:
    std::atomic<std::uint32_t> m_startTick{0};
    std::atomic<std::uint64_t> m_bytesDone{0};
    std::atomic<std::uint64_t> m_bytesTotal{0};
    std::atomic<std::uint32_t> m_floppyFlag{0};
};

// The figures for a counter state at tick `now` (the tick difference is taken
// modulo 2^32, so a wrapped clock still gives a positive elapsed time).
ProgressFigures ComputeProgress(std::uint32_t startTick, std::uint32_t now, std::uint64_t bytesDone,
                                std::uint64_t bytesTotal);
