// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/partition/partitiontable.h"

// Reads the GUID partition table of a disk whose protective master boot record
// has been found: the primary header at sector 1, or the backup header in the
// last sector when the primary one or its entries fail their checksums. Used
// entries become layout records in table order.
void ReadGptEntries(const DiskReader& read, std::uint32_t sectorSize, std::uint64_t diskBytes,
                    DriveLayout& layout, TableCondition& condition);
