// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/operationoptions.h"

#include "core/settings/settings.h"

#include <algorithm>

OperationOptions OptionsFromSettings(const CSettings& settings) {
    OperationOptions options;
    // Settings keep their switches as integers; any nonzero value counts as on.
    options.PlaySound = settings.PlaySound != 0;
    options.ReadBadSectors = settings.ReadBadSectors != 0;
    // A stored 0 becomes 1, 25 becomes 10, and 3 stays 3.
    options.RetryCount = std::clamp<std::uint32_t>(settings.RetryCount, 1, 10);
    options.FloppyFormatDisk = settings.FloppyFormatDisk != 0;
    options.FloppyRecreateBad = settings.FloppyRecreateBad != 0;
    options.FloppyVerifyWrite = settings.FloppyVerifyWrite != 0;
    // The disk setting fills VerifyWrite only; the floppy verify flag stays separate.
    options.VerifyWrite = settings.VerifyWriteDisk != 0;
    return options;
}
