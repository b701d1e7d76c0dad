// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/format/progresscounter.h"

#include "platform/clock.h"

// Atomics cannot be copied, so each value is loaded and stored on its own. A copy taken while the
// worker updates the counter can mix old and new values.
ProgressCounter::ProgressCounter(const ProgressCounter& other)
    : m_startTick(other.StartTick()), m_bytesDone(other.BytesDone()), m_bytesTotal(other.BytesTotal()),
      m_floppyFlag(other.Formatter().FloppyFlag) {}

ProgressCounter& ProgressCounter::operator=(const ProgressCounter& other) {
    m_startTick.store(other.StartTick(), std::memory_order_relaxed);
    m_bytesDone.store(other.BytesDone(), std::memory_order_relaxed);
    m_bytesTotal.store(other.BytesTotal(), std::memory_order_relaxed);
    m_floppyFlag.store(other.Formatter().FloppyFlag, std::memory_order_relaxed);
    return *this;
}

void ProgressCounter::Start(std::uint64_t bytesTotal, std::uint32_t floppyFlag) {
    StartAt(platform::TickCount(), bytesTotal, floppyFlag);
}

// The stores are relaxed, so a reader on another thread may briefly see the new total with the old
// byte count.
void ProgressCounter::StartAt(std::uint32_t tick, std::uint64_t bytesTotal, std::uint32_t floppyFlag) {
    m_startTick.store(tick, std::memory_order_relaxed);
    m_bytesTotal.store(bytesTotal, std::memory_order_relaxed);
    m_bytesDone.store(0, std::memory_order_relaxed);
    m_floppyFlag.store(floppyFlag, std::memory_order_relaxed);
}

ProgressFigures ProgressCounter::FiguresAt(std::uint32_t now) const {
    return ComputeProgress(StartTick(), now, BytesDone(), BytesTotal());
}

ProgressFigures ComputeProgress(std::uint32_t startTick, std::uint32_t now, std::uint64_t bytesDone,
                                std::uint64_t bytesTotal) {
    ProgressFigures figures;
    // The difference wraps in 32 bits. A start of 0xFFFFFF00 and a now of 0x100 give 512, plus 1
    // gives 513 ms. The added 1 keeps the rate's divisor above zero.
    std::uint64_t elapsedMs = static_cast<std::uint32_t>(now - startTick) + 1ull;
    if (bytesTotal > 0) {
        // With a total of 0 the percentage stays 0; 50 of 200 bytes gives 25.
        figures.percent = static_cast<std::uint64_t>(static_cast<double>(bytesDone) /
                                                     static_cast<double>(bytesTotal) * 100.0);
    }
    // 1,000,000 bytes in 1999 ms gives 500250 bytes per second.
    figures.bytesPerSecond = static_cast<std::uint64_t>(static_cast<double>(bytesDone) /
                                                        (static_cast<double>(elapsedMs) / 1000.0));
    figures.elapsedSeconds = elapsedMs / 1000;
    // Done can exceed total after SetTotal lowers it; then nothing is left, instead of a wrapped
    // difference.
    std::uint64_t left = bytesTotal > bytesDone ? bytesTotal - bytesDone : 0;
    // The added 1 avoids dividing by zero before any bytes move, and then the remaining seconds
    // equal the bytes left.
    figures.remainingSeconds = left / (figures.bytesPerSecond + 1);
    return figures;
}
