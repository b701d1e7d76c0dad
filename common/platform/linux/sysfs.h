// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devicesystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The text of a sysfs attribute file without surrounding white space; empty
// when the file is missing or unreadable.
std::string ReadSysfsText(const std::string& path);
bool ReadSysfsNumber(const std::string& path, std::uint64_t& value);

// The bus name shown for a disk, from udev's ID_BUS (empty without udev) and the
// disk's resolved sysfs path. `ataLinkSpeed` answers the sata_spd attribute of
// an ATA link by its number ("<unknown>" on a parallel ATA link).
std::string BusName(std::string_view idBus, std::string_view sysfsPath,
                    const std::function<std::string(std::string_view link)>& ataLinkSpeed);

// udev's property of a device by name; empty when udev does not know it.
using PropertyLookup = std::function<std::string(const char* name)>;

// Fills the facts of the block device whose resolved sysfs folder is `sysfsPath`
// from sysfs alone, preferring udev's properties where sysfs has no text. False
// when the folder is not a block device (or has gone).
bool FactsFromSysfs(const std::string& sysfsPath, const PropertyLookup& udevProperty,
                    BlockDeviceFacts& facts);

} // namespace platform
