// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/fatdirectoryentry.h"

#include "core/util/bytes.h"

#include <algorithm>

// The name is copied byte for byte, not converted: a shorter one is padded with spaces and a
// longer one is cut after 11 bytes.
DirectoryEntry MakeDirectoryEntry(std::string_view name83, std::uint8_t attributes,
                                  std::uint32_t firstCluster, std::uint32_t size) {
    DirectoryEntry entry{};
    std::fill(entry.begin(), entry.begin() + 11, static_cast<std::uint8_t>(' '));
    std::copy_n(name83.begin(), std::min<std::size_t>(name83.size(), 11), entry.begin());
    entry[11] = attributes;
    // The high word is 0 for any cluster below 65536; cluster 3, for example, puts 3 at offset 26
    // and 0 at offset 20.
    PutLe16(&entry[20], static_cast<std::uint16_t>(firstCluster >> 16));
    PutLe16(&entry[26], static_cast<std::uint16_t>(firstCluster));
    PutLe32(&entry[28], size);
    return entry;
}
