// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The RLE encoder's path for processors that can pack and spread bytes by a bit
// mask (x86-64 with AVX-512 VBMI2): it encodes in[i, n) from i on into out from o
// on, as far as it safely can, and advances both. `out` holds RleEncodeBound(n)
// bytes: up to 64 bytes past the encoded length may be overwritten. Returns
// false, touching nothing, when the processor lacks the instructions; the
// portable encoder then does the whole block. The rest of the block is always
// the caller's.
bool RleEncodeByteCompress(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t& i,
                           std::size_t& o);
