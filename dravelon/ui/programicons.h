// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's icons by their resource numbers. They are drawn, not loaded,
// so they are sharp at every size and screen scale.
namespace ProgramIcons {

inline constexpr int kProgram = 129;
inline constexpr int kRawImage = 194;
inline constexpr int kUncompressedImage = 195;
inline constexpr int kCompressedImage = 196;
inline constexpr int kUnknownDisk = 203;
inline constexpr int kCdDvdDisk = 205;
inline constexpr int kLocalDisk = 207;
inline constexpr int kFloppyDisk = 209;
inline constexpr int kNetworkDisk = 211;
inline constexpr int kPhysicalDrive = 213;
inline constexpr int kRamDisk = 215;
inline constexpr int kRemovableDisk = 217;
inline constexpr int kPartition = 219;
inline constexpr int kReadPanelActive = 233;
inline constexpr int kReadPanelInactive = 239;
inline constexpr int kWritePanelActive = 242;
inline constexpr int kWritePanelInactive = 243;
inline constexpr int kReadDisk = 261;
inline constexpr int kWriteDisk = 262;
inline constexpr int kInformation = 263;
inline constexpr int kSelfExtractingImage = 266;
inline constexpr int kInformationDisabled = 270;
inline constexpr int kWriteDiskDisabled = 271;
inline constexpr int kReadDiskDisabled = 272;

// The icon with that number; a null icon for numbers the program has none for.
QIcon Icon(int number);

// The icons of the drive types in the order of their type numbers (local,
// network, CD/DVD, RAM, floppy, removable, unknown, physical).
QList<QIcon> DriveTypeIcons();

} // namespace ProgramIcons
