// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/crc32engine.h"

#include <zlib.h>

// zlib's CRC continues from a finished value like ISA-L's. It is slower, but
// far faster than the disks the stub writes to.
std::uint32_t Crc32Continue(std::uint32_t crc, const unsigned char* data, std::size_t length) {
    return static_cast<std::uint32_t>(crc32_z(crc, data, length));
}
