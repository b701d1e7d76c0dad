// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include <ctime>

namespace platform {

std::uint32_t TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    auto ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeps the low 32 bits of the 64-bit millisecond count, so the value wraps after 2^32 ms,
    // about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

std::int64_t UnixTime() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace platform
