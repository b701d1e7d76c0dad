// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of `length` bytes continued from the finished CRC `crc` of the
// bytes before them (0 for none). Two libraries define it: the ISA-L one for the
// main program, the tests and the benchmarks, and the zlib one for the stub,
// which must not depend on a library that desktops do not have. Which one a
// program gets is decided when it is linked (common/core/codec/CMakeLists.txt).
std::uint32_t Crc32Continue(std::uint32_t crc, const unsigned char* data, std::size_t length);
