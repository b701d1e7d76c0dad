// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/records/driveinfo.h"
#include "platform/devicesystem.h"

#include <cstdint>
#include <string>
#include <string_view>

// How the system's block devices become drives.

// The kernel name of a device: the last part of its device path or sysfs folder.
std::string_view KernelNameOf(std::string_view path);

// True for a floppy drive: a device whose kernel name starts with "fd". This is
// the one test of floppy drives.
bool IsFloppyDevicePath(std::string_view path);

// Whether a whole disk is offered as a physical drive: not a CD/DVD, floppy, RAM
// or network device, and no loop device that is unattached or read-only.
bool IsPhysicalDriveCandidate(const platform::BlockDeviceFacts& facts);

// Whether a partition is a volume. The kernel shows an extended partition as a
// partition of one or two sectors (its boot record): a container, not a volume.
bool IsVolumePartition(const platform::BlockDeviceFacts& facts);

// The drive type of a volume.
DriveTypeNumber VolumeDriveType(const platform::BlockDeviceFacts& facts);

// Orders kernel names with their digit runs compared as numbers (loop2 before loop10).
bool KernelNameLess(std::string_view a, std::string_view b);

// The file system name shown for a volume: "FAT", "FAT32", "NTFS", "exFAT",
// "Linux Ext2/Ext3", or the probe's own name for other file systems.
std::string FileSystemName(const platform::VolumeFacts& volume);
// The volume serial number of FAT, exFAT and NTFS volumes; 0 for others.
std::uint32_t VolumeSerial(const platform::VolumeFacts& volume);
// The partition type a volume formatted without a partition table is listed
// with, from its file system; 0 when the file system has no such type.
std::uint8_t PartitionTypeOf(const platform::VolumeFacts& volume, std::uint64_t bytes);
