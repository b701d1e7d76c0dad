// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/floppyformat.h"

#include "core/util/bytes.h"

namespace {

// Media type numbers of the system.
constexpr std::uint32_t kF5_1Pt2_512 = 1;
constexpr std::uint32_t kF3_1Pt44_512 = 2;
constexpr std::uint32_t kF3_720_512 = 5;
constexpr std::uint32_t kF5_360_512 = 6;

constexpr std::uint8_t kFormatCommand = 0x4D; // FORMAT TRACK, MFM
constexpr std::uint8_t kSizeCode512 = 2;
constexpr std::uint8_t kFillByte = 0xF6;

// Geometries as the floppy driver names them: total sectors, sectors per track,
// heads, tracks, stretch, read/write gap, data rate, step rate, format gap.
const FloppyFormat kFormats[] = {
    {40, 9, kF5_360_512, 80, false, false, {720, 9, 2, 40, 0, 0x2A, 0x02, 0xDF, 0x50}},
    {80, 9, kF3_720_512, 80, false, false, {1440, 9, 2, 80, 0, 0x2A, 0x02, 0xDF, 0x50}},
    {80, 10, kF3_720_512, 46, true, false, {1600, 10, 2, 80, 0, 0x25, 0x02, 0xDF, 0x2E}},
    {80, 15, kF5_1Pt2_512, 84, false, false, {2400, 15, 2, 80, 0, 0x1B, 0x00, 0xDF, 0x54}},
    {80, 18, kF3_1Pt44_512, 108, false, false, {2880, 18, 2, 80, 0, 0x1B, 0x00, 0xCF, 0x6C}},
    {80, 21, kF3_1Pt44_512, 12, true, true, {3360, 21, 2, 80, 0, 0x1C, 0x00, 0xCF, 0x0C}},
};

} // namespace

// Matching is by the product of cylinders and sectors per track, not by each value. The table's
// products (360, 720, 800, 1200, 1440, 1680) are distinct, so at most one entry fits. A zero in
// either argument finds none.
const FloppyFormat* FindFloppyFormat(std::uint32_t cylinders, std::uint32_t sectorsPerTrack) {
    const std::uint64_t product = static_cast<std::uint64_t>(cylinders) * sectorsPerTrack;
    for (const FloppyFormat& format : kFormats) {
        if (static_cast<std::uint64_t>(format.cylinders) * format.sectorsPerTrack == product) {
            return &format;
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> FloppyFormatRequest::ToBytes() const {
    // The buffer is zero-filled, so any sector number slots beyond those written stay 0.
    std::vector<std::uint8_t> bytes(extended ? kExtendedSize : kPlainSize, 0);
    // The five 32-bit little-endian fields always fill offsets 0 to 19. The extended fields follow
    // them.
    PutLe32(bytes.data() + 0, mediaType);
    PutLe32(bytes.data() + 4, startCylinder);
    PutLe32(bytes.data() + 8, endCylinder);
    PutLe32(bytes.data() + 12, startHead);
    PutLe32(bytes.data() + 16, endHead);
    if (extended) {
        PutLe16(bytes.data() + 20, gapLength);
        PutLe16(bytes.data() + 22, sectorsPerTrack);
        // Two bytes per sector from offset 24, stopping where the buffer ends. For example, 21
        // sectors need offsets 24 to 65.
        for (std::size_t i = 0; i < sectorNumbers.size() && 24 + 2 * i + 2 <= bytes.size(); ++i) {
            PutLe16(bytes.data() + 24 + 2 * i, sectorNumbers[i]);
        }
    }
    return bytes;
}

bool BuildFormatRequest(std::uint32_t cylinder, std::uint32_t head, std::uint32_t cylinders,
                        std::uint32_t sectorsPerTrack, const std::vector<std::uint32_t>& badSectors,
                        FloppyFormatRequest& request) {
    const FloppyFormat* format = FindFloppyFormat(cylinders, sectorsPerTrack);
    if (!format) {
        return false;
    }
    // Starting from a fresh request drops any sector numbers left from an earlier track.
    request = FloppyFormatRequest();
    request.mediaType = format->mediaType;
    request.startCylinder = request.endCylinder = cylinder;
    request.startHead = request.endHead = head;
    request.gapLength = format->gapLength;
    // The sector count comes from the matched format, not from the argument. For example, 40
    // cylinders of 18 sectors (720) match the 80×9 entry, so the track gets 9 sectors.
    const std::uint32_t sectors = format->sectorsPerTrack;
    request.sectorsPerTrack = static_cast<std::uint16_t>(sectors);
    request.sectorNumbers.resize(sectors);
    for (std::uint32_t position = 0; position < sectors; ++position) {
        // DMF: the even positions carry sectors 1, 2, 3, ..., the odd ones the
        // second half (1, 12, 2, 13, ..., 10, 21, 11).
        std::uint32_t number = position + 1;
        if (format->interleaved) {
            // For 21 sectors, (21 + 1) / 2 = 11. Position 1 then gets 11 + 0 + 1 = 12, position 3
            // gets 13, and position 20 gets 10 + 1 = 11.
            number = position % 2 == 0 ? position / 2 + 1 : (sectors + 1) / 2 + position / 2 + 1;
        }
        request.sectorNumbers[position] = static_cast<std::uint16_t>(number);
    }
    // Only the extended form carries sector numbers, so any bad-sector list forces it. Without
    // that, the zeros set below would never be sent.
    request.extended = format->extended || !badSectors.empty();
    // Entries past the track's sector count are ignored, and only the value 1 marks a sector.
    for (std::size_t position = 0; position < badSectors.size() && position < sectors; ++position) {
        if (badSectors[position] == 1) {
            request.sectorNumbers[position] = 0;
        }
    }
    return true;
}

platform::FloppyFormatCommand ControllerCommand(const FloppyFormatRequest& request,
                                                const FloppyFormat& format) {
    platform::FloppyFormatCommand command;
    // Only bit 0 of the head is kept. It goes into bit 2 of the second command byte, so head 1
    // gives 0x04.
    const auto head = static_cast<std::uint8_t>(request.startHead & 1);
    const auto cylinder = static_cast<std::uint8_t>(request.startCylinder);
    command.command = {kFormatCommand,
                       static_cast<std::uint8_t>(head << 2),
                       kSizeCode512,
                       static_cast<std::uint8_t>(request.sectorsPerTrack),
                       static_cast<std::uint8_t>(request.gapLength),
                       kFillByte};
    // Each sector adds four ID bytes: cylinder, head, number and size code. An 18-sector track
    // gives 72 bytes, and a sector marked bad carries number 0.
    for (std::uint16_t number : request.sectorNumbers) {
        command.idFields.insert(command.idFields.end(),
                                {cylinder, head, static_cast<std::uint8_t>(number), kSizeCode512});
    }
    // The data rate comes from the format's driver geometry, not from the request.
    command.rate = format.driver.rate;
    command.cylinder = request.startCylinder;
    return command;
}
