// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/blockdevice.h"

#include <cstdint>
#include <vector>

// One supported floppy format: how a track of it is formatted.
struct FloppyFormat {
    std::uint32_t cylinders;
    std::uint32_t sectorsPerTrack;
    std::uint32_t mediaType;           // the system's media type number
    std::uint16_t gapLength;           // the gap written between sectors when formatting
    bool extended;                     // needs the extended request (own sector numbers)
    bool interleaved;                  // sectors placed with a 2:1 interleave (DMF)
    platform::FloppyParameters driver; // the geometry as the floppy driver takes it
};

// The format of a disk with `cylinders` × `sectorsPerTrack` head tracks per side
// (chosen by that product); nullptr for an unsupported one.
const FloppyFormat* FindFloppyFormat(std::uint32_t cylinders, std::uint32_t sectorsPerTrack);

// The request that formats one track: media type, first and last cylinder and
// head (one track, so first = last), gap length, sectors per track, then the
// sector number written at each sector position. Its stored form is 20 bytes for
// the plain request and 224 bytes for the extended one.
struct FloppyFormatRequest {
    static constexpr std::size_t kPlainSize = 20;
    static constexpr std::size_t kExtendedSize = 224;

    std::uint32_t mediaType = 0;
    std::uint32_t startCylinder = 0;
    std::uint32_t endCylinder = 0;
    std::uint32_t startHead = 0;
    std::uint32_t endHead = 0;
    std::uint16_t gapLength = 0;
    std::uint16_t sectorsPerTrack = 0;
    std::vector<std::uint16_t> sectorNumbers;
    bool extended = false;

    std::vector<std::uint8_t> ToBytes() const;
};

// Builds the request for one track. Positions whose entry of `badSectors` is 1
// get sector number 0, so that no sector of the expected numbers is found there
// and reads of it fail; with a bad-sector list the request is always extended.
// False for an unsupported format.
bool BuildFormatRequest(std::uint32_t cylinder, std::uint32_t head, std::uint32_t cylinders,
                        std::uint32_t sectorsPerTrack, const std::vector<std::uint32_t>& badSectors,
                        FloppyFormatRequest& request);

// The FORMAT TRACK command the floppy controller gets for a request: MFM format
// with 512-byte sectors (size code 2), the format's gap and fill byte 0xF6, and
// one ID field {cylinder, head, sector number, 2} per sector position.
platform::FloppyFormatCommand ControllerCommand(const FloppyFormatRequest& request,
                                                const FloppyFormat& format);
