// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/valueformatter.h"
#include "core/util/sectorrange.h"

#include <cstdint>
#include <optional>
#include <string>

// Drive type numbers; they are also the icon index of the drive in drive lists.
enum DriveTypeNumber : std::uint32_t {
    kDriveLocal = 0,
    kDriveNetwork = 1,
    kDriveCdDvd = 2,
    kDriveRam = 3,
    kDriveFloppy = 4,
    kDriveRemovable = 5,
    kDriveUnknown = 6,
    kDrivePhysical = 7,
};

// The drive type texts. Code decides drive kinds by comparing these texts.
inline constexpr const char* kDriveTypeLocal = "Local Disk";
inline constexpr const char* kDriveTypeNetwork = "Network Disk";
inline constexpr const char* kDriveTypeCdDvd = "CD/DVD Disk";
inline constexpr const char* kDriveTypeRam = "RAM Disk";
inline constexpr const char* kDriveTypeFloppy = "Floppy Disk";
inline constexpr const char* kDriveTypeRemovable = "Removable Disk";
inline constexpr const char* kDriveTypeUnknown = "Unknown Disk";
inline constexpr const char* kDriveTypePhysical = "Physical Drive";

// The text of a drive type number; empty for numbers outside the table.
const char* DriveTypeText(std::uint32_t number);

// The description of one drive, or of the drive an image file was made from.
// Field names in capitals are the element names of the DRIVEINFO section.
struct DriveInfo {
    std::uint32_t IgnoreUnusedSpace = 0; // process only the used sectors
    std::uint32_t BYTESPERSEC = 512;
    std::uint64_t SECTORSTOTAL = 0;
    std::uint64_t SECTORSUSED = 0;
    std::uint32_t BUFFERSIZE = 0;
    std::string VOLUMENAME;
    std::string FILESYSTEMNAME;
    std::uint32_t VOLUMESERIAL = 0;
    std::uint64_t FREEDISKSPACE = 0;
    std::string DRIVETYPE;
    CValueFormatter Formatter; // its floppy flag: 1 exactly for "Floppy Disk"
    std::uint32_t GeomSectorsPerTrack = 0;
    std::uint32_t GeomHeads = 0;
    std::uint32_t DRIVETYPEICON = 0;
    std::string INTERFACETYPE;
    std::string MEDIATYPE;
    std::string VENDORNAME;
    std::string PRODUCTNAME;
    std::string PRODUCTREVISION;
    std::string SERIALNUMBER;

    void Reset() { *this = DriveInfo(); }
    bool IsFloppy() const { return DRIVETYPE == kDriveTypeFloppy; }
    bool IsPhysical() const { return DRIVETYPE == kDriveTypePhysical; }
    bool IsCdDvd() const { return DRIVETYPE == kDriveTypeCdDvd; }
    // Sets the floppy flag from the drive type text.
    void UpdateFloppyFlag() { Formatter.FloppyFlag = IsFloppy() ? 1 : 0; }

    bool operator==(const DriveInfo&) const = default;
};

// The number of sectors every operation walks: the used ones when the record
// asks to ignore unused space, else all.
std::uint64_t SectorsToProcess(const DriveInfo& info);
// Those sectors, from sector 0, as a range of the drive's sector size.
SectorRange RangeToProcess(const DriveInfo& info);

// One track of the floppy format whose total sector count lies strictly inside
// one of the known ranges; no value for any other count.
std::optional<std::uint32_t> FloppyTrackSize(std::uint64_t totalSectors);

// About a thousandth of the drive, a whole number of sectors, at most 1 MiB. For
// drives so small that this is no sector at all, one sector (never more than the
// whole drive, and at least one sector even for an empty drive).
std::uint32_t DefaultBlockSize(std::uint64_t totalSectors, std::uint32_t bytesPerSector);

// The block size transfers of a drive or image move: BUFFERSIZE, or the default
// rule where the description carries none.
std::uint32_t TransferBlockSize(const DriveInfo& info);
