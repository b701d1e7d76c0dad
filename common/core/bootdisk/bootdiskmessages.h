// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the main program's messages that only the boot disk creation
// shows (its wizard and the command line's --boot-disk).
inline constexpr int kMsgNoUsbDrives = 103;        // "No USB Flash Drives were found on the system."
inline constexpr int kMsgGeometryDefaulted = 166;  // "Failed to automatically detect geometry ..."
inline constexpr int kMsgNeedPhysicalDrives = 200; // "You need to activate the display of physical ..."
inline constexpr int kMsgIbmNoFat32 = 204;         // "IBM PC-DOS does not support the FAT32 file system. ..."
inline constexpr int kMsgBootDiskCreated = 206;   // "Boot disk was successfully created using %s boot files!"
inline constexpr int kMsgCylinderRounding = 208;  // "The partition size will become %s due to cylinder ..."
inline constexpr int kMsgPartitionTooLarge = 210; // "Partition sizes larger than 32GB are currently not ..."
inline constexpr int kMsgFat12TooLargeUseFat16 =
    212; // "Maximum partition size for FAT12 is 16MB. ... FAT16 ..."
inline constexpr int kMsgFat12TooLargeUseFat32 =
    214;                                      // "Maximum partition size for FAT12 is 16MB. ... FAT32 ..."
inline constexpr int kMsgFat16TooSmall = 216; // "Minimum partition size for FAT16 is 16MB. ..."
inline constexpr int kMsgFat16TooLarge = 218; // "Maximum partition size for FAT16 is 2GB. ..."
inline constexpr int kMsgFat32TooSmallUseFat12 =
    220; // "Minimum partition size for FAT32 is 32MB. ... FAT12 ..."
inline constexpr int kMsgFat32TooSmallUseFat16 =
    222;                                          // "Minimum partition size for FAT32 is 32MB. ... FAT16 ..."
inline constexpr int kMsgNtNoFat32 = 223;         // "NT does not support the FAT32 file system. ..."
inline constexpr int kMsgNoBootFiles = 4690;      // "Failed to locate any boot files under %s."
inline constexpr int kMsgDestroyAllData = 4691;   // "All data currently on %s will be destroyed. ..."
inline constexpr int kMsgMinimumPartition = 4692; // "Minimum partition size is %s."
inline constexpr int kMsgMaximumPartition = 4693; // "Maximum partition size is %s."
inline constexpr int kMsgDiskTooSmall = 4694;     // the disk holds no partition of the smallest size
inline constexpr int kMsgBootFilesTooLarge = 4695; // the boot files do not fit the partition
inline constexpr int kMsgStepPartitioning = 4696;  // "Partitioning %s"
inline constexpr int kMsgStepBootCode = 4697;      // "Installing boot code on %s"
inline constexpr int kMsgStepBootFiles = 4698;     // "Copying boot files to %s"
