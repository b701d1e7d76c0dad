// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One fuzz target: its name (the folder of its stored inputs) and its function.
struct FuzzTarget {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target of tests/fuzz/CMakeLists.txt (generated).
std::span<const FuzzTarget> FuzzTargets();
