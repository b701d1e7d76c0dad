// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fat/fatkind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The arguments of "dravelon --boot-disk DEVICE --files FOLDER [--size MIB]
// [--fat 12|16|32] [--yes] [--any-bus]", options in any order after DEVICE.
struct BootDiskArguments {
    std::string device;
    std::string folder;
    std::optional<std::uint64_t> sizeMib;
    std::optional<FatKind> fat;
    bool yes = false;    // answer every question Yes
    bool anyBus = false; // accept a drive that is not on a USB bus

    bool operator==(const BootDiskArguments&) const = default;
};

// Reads the arguments (the whole argument list, "--boot-disk" first). Nothing,
// with the text that says why in `problem`, when they are incomplete or wrong.
std::optional<BootDiskArguments> ParseBootDiskArguments(const std::vector<std::string>& arguments,
                                                        std::string& problem);
