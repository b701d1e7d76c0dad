// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The reference sample of the codec benchmarks: blocks of 1 MiB that cycle through
// zero-filled, random (fixed-seed generator) and text-like (deterministic
// pseudo-English) contents, so that every run and every tool sees the same bytes.
std::vector<std::uint8_t> MakeReferenceSample(std::size_t size);
