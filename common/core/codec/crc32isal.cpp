// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/crc32engine.h"

#include <isa-l/crc.h>

// ISA-L's gzip CRC carries the pre- and post-inversion itself: it continues from
// a finished value, so the running value is always the CRC of the bytes so far.
// It picks the widest carry-less multiply the processor has at run time; with
// 512-bit registers that is about four times the speed of a 128-bit fold, which
// matters because every byte of an image passes through here.
std::uint32_t Crc32Continue(std::uint32_t crc, const unsigned char* data, std::size_t length) {
    // The library settles on an implementation at its first call and keeps the
    // choice in a pointer of its own: that first call is made once, here,
    // before the threads of a transfer can all make it at the same time.
    static const bool settled = [] {
        const unsigned char byte = 0;
        crc32_gzip_refl(0, &byte, 1);
        return true;
    }();
    (void)settled;
    return crc32_gzip_refl(crc, data, length);
}
