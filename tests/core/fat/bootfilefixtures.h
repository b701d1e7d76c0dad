// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/tempdir.h"

#include <cstdint>
#include <string>
#include <vector>

// `size` bytes of a pattern whose last four bytes are chosen so that the
// CRC-32 of the whole is `crc` (the CRC is affine in its input bits, so the
// four bytes solve a 32 x 32 system over GF(2)). Checked with zlib's CRC-32.
std::vector<std::uint8_t> ContentWithCrc(std::size_t size, std::uint32_t crc);

// `size` bytes whose every 4-byte word tells its offset and `seed`: a file
// whose bytes cannot be mistaken for another's or for a shifted copy.
std::vector<std::uint8_t> NumberedContent(std::size_t size, std::uint32_t seed);

// Writes a set of system files into `folder` with numbered content of the
// given sizes; returns their contents in the same order.
std::vector<std::vector<std::uint8_t>> WriteBootFiles(const std::string& folder,
                                                      const std::vector<std::string>& names,
                                                      const std::vector<std::size_t>& sizes);
