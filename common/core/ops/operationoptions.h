// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

class CSettings;

// The user's choices an operation follows, copied from the settings when the
// operation is prepared (the stub fills them from its wizard settings instead).
struct OperationOptions {
    bool PlaySound = true;         // end sound
    bool ReadBadSectors = true;    // keep unreadable sectors as marker sectors
    std::uint32_t RetryCount = 3;  // attempts per sector when reading sector by sector, 1-10
    bool FloppyFormatDisk = false; // format each floppy track before writing
    bool FloppyRecreateBad = false;
    bool FloppyVerifyWrite = false;
    // Read a disk back after writing it and compare; off unless the caller
    // asks (the stub never verifies: its wizard settings have no such choice).
    // Floppy disks follow FloppyVerifyWrite instead.
    bool VerifyWrite = false;
};

// The options of the settings. A retry count outside 1-10 (a hand-edited store)
// is brought into that range, as the settings page does: a count of 0 would
// never read a sector at all.
OperationOptions OptionsFromSettings(const CSettings& settings);
