// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Attribute bits of a directory entry.
inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeVolumeLabel = 0x08;
inline constexpr std::uint8_t kSystemFileAttributes =
    kAttributeReadOnly | kAttributeHidden | kAttributeSystem;

// First bytes of a directory slot that is free: never used (and so is every
// slot after it), or deleted.
inline constexpr std::uint8_t kSlotNeverUsed = 0x00;
inline constexpr std::uint8_t kSlotDeleted = 0xE5;

using DirectoryEntry = std::array<std::uint8_t, 32>;

// A 32-byte directory entry: the 11-character name as stored ("IO      SYS"),
// the attributes, the first cluster split into its high word (offset 20) and
// low word (offset 26), and the size. Times and dates stay 0.
DirectoryEntry MakeDirectoryEntry(std::string_view name83, std::uint8_t attributes,
                                  std::uint32_t firstCluster, std::uint32_t size);
