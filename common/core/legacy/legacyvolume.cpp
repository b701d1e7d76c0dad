// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/legacy/legacyvolume.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kBootSignature = 510;
constexpr std::size_t kFatSerial = 39;
constexpr std::size_t kFatLabel = 43;
constexpr std::size_t kFatLabelSize = 11;
constexpr std::size_t kExtSignature = 1080;
constexpr std::size_t kExtFreeBlocks = 1036;
constexpr std::size_t kExtLogBlockSize = 1048;
constexpr std::size_t kExtLabel = 1144;
constexpr std::size_t kExtLabelSize = 16;

std::uint32_t Le32(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// The text of a fixed field: up to its first zero byte, without trailing blanks.
std::string FieldText(std::span<const std::uint8_t> data, std::size_t at, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data.data() + at), size);
    text.resize(std::min(text.find('\0'), text.size()));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

bool HasBytes(std::span<const std::uint8_t> data, std::size_t at, std::uint8_t first, std::uint8_t second) {
    return data.size() > at + 1 && data[at] == first && data[at + 1] == second;
}

} // namespace

void DeriveLegacyVolumeFacts(std::span<const std::uint8_t> data, std::uint64_t trailerFreeBytes,
                             DriveInfo& info) {
    info.VOLUMENAME.clear();
    info.FILESYSTEMNAME.clear();
    info.VOLUMESERIAL = 0;
    info.FREEDISKSPACE = trailerFreeBytes;
    if (HasBytes(data, kBootSignature, 0x55, 0xAA)) {
        info.VOLUMENAME = FieldText(data, kFatLabel, kFatLabelSize);
        info.VOLUMESERIAL = Le32(data, kFatSerial);
        info.FILESYSTEMNAME = "FAT";
    } else if (HasBytes(data, kExtSignature, 0x53, 0xEF) && data.size() >= kExtLabel + kExtLabelSize) {
        info.VOLUMENAME = FieldText(data, kExtLabel, kExtLabelSize);
        info.FILESYSTEMNAME = "Linux Ext2/Ext3";
        // The block size is 1024 shifted by the stored exponent; like the
        // older program, the product is kept to 32 bits (a floppy's free space
        // always fits), and an exponent of 32 or more leaves no bits at all.
        const std::uint32_t exponent = Le32(data, kExtLogBlockSize);
        const std::uint32_t scale = exponent < 32 ? std::uint32_t{1} << exponent : 0;
        info.FREEDISKSPACE = static_cast<std::uint32_t>(scale * 1024u * Le32(data, kExtFreeBlocks));
    }
}
