// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock, modulo 2^32: differences of two readings
// taken modulo 2^32 are correct across a wrap.
std::uint32_t TickCount();

// Seconds since 1970-01-01 00:00 UTC.
std::int64_t UnixTime();

} // namespace platform
