// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/badsectorlist.h"

#include <string>

class CDiskDrive;
class CImageFile;
class CSettings;
class UserInterface;

// Steps that several tasks take. Each tells the user through `ui` why it
// failed or refused, and returns false then.

// A refusal or failure before an operation: a plain message box, without icon.
void TellUser(UserInterface& ui, const std::string& text);

// An image file about to be created at `path`: refused when it is read-only or
// when the name belongs to something that is not a file (a device above all:
// an image "file" written there would land straight on a disk); an existing
// file is replaced after asking, or without asking.
bool CheckImageToCreate(UserInterface& ui, const std::string& path, bool askBeforeReplacing);

// Loads the wizard settings file of a self-extracting image into `image`.
bool LoadWizardSettings(UserInterface& ui, CImageFile& image, const std::string& settingsFile);

// Names `image` and opens it with `access`, reading its facts: IFU, IFC and EXE
// files only (a raw file is refused). Leaves the file closed on failure.
bool OpenContainer(UserInterface& ui, const std::string& path, unsigned access, CImageFile& image);

// The image file a conversion or check reads: a container file (OpenContainer),
// its facts read and the file closed again, its used-sectors-only flag set from
// its sizes so that exactly the sectors in its data region are processed.
bool ReadSourceImage(UserInterface& ui, const std::string& path, CImageFile& image);

// The last question before a drive is overwritten, when the settings ask it.
bool ConfirmOverwrite(UserInterface& ui, const CSettings& settings, const CDiskDrive& drive);

// The sectors an image read kept as marker sectors.
BadSectorList BadSectorsOf(const CImageFile& image);
