// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"

class CSettings;

#include <functional>
#include <optional>
#include <string>

// Importing a Plinthor floppy file into an image file of this program, on the
// caller's thread and without a progress display (a floppy is at most 2 MiB).
// The front end lends its file dialogs; each returns no value when the user
// cancels. `chooseTarget` asks for the image file to create and has already
// asked before replacing one; `chooseSettingsFile` is asked only for a
// self-extracting target.
struct LegacyImportDialogs {
    std::function<std::optional<std::string>()> chooseSource;
    std::function<std::optional<std::string>()> chooseTarget;
    std::function<std::optional<std::string>()> chooseSettingsFile;
};

// Runs the import once; a compressed target uses the user's compression
// method. Every failure is told to the user; a target that could not be
// written whole is removed again. True when an image file was written.
bool RunLegacyImport(UserInterface& ui, const CSettings& settings, const LegacyImportDialogs& dialogs);
