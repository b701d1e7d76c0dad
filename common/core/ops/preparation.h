// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

class CDiskDrive;
class CImageFile;
class CSettings;
class UserInterface;

// The checks and questions before each operation, shared by every front end
// (the main window, the command line, the stub's wizard). Each shows its
// refusals and asks its questions through `ui` and returns true when the
// operation may run; false means the user was told why, or answered No, and
// nothing has been created or changed.

struct ReadDiskRequest {
    std::string path;        // the image file to create; its kind follows from its name
    std::string description; // stored in the image
    // Ask before replacing an existing file (the menu command); the command line
    // replaces it without asking.
    bool askBeforeReplacing = true;
    // A CD/DVD copied as a whole (the ISO copy): all sectors are read, and a
    // disc whose descriptor tells no size gives an empty file instead of a refusal.
    bool wholeDisc = false;
};

// Read Disk: checks the file name, names the image and sets its description and
// compression method, refreshes the drive with its used-sectors-only flag from
// the settings, refuses a drive without (used) sectors and asks when the
// destination's free space cannot hold the uncompressed image.
bool PrepareReadDisk(UserInterface& ui, const CSettings& settings, const ReadDiskRequest& request,
                     CDiskDrive& drive, CImageFile& image);

// An image file about to be created at `path`: refused when it is read-only or
// when the name belongs to something that is not a file (a device above all:
// an image "file" written there would land straight on a disk); an existing
// file is replaced after asking, or without asking.
bool CheckImageToCreate(UserInterface& ui, const std::string& path, bool askBeforeReplacing);

// Loads the wizard settings file of a self-extracting image into `image`; shows
// the loader's message when it fails.
bool LoadWizardSettings(UserInterface& ui, CImageFile& image, const std::string& settingsFile);

// Write Disk, first step: reads the facts of the image file to write and sets
// its used-sectors-only flag (an image of the whole disk is written in part when
// the settings say so; one of the used sectors only is always written whole).
bool ReadImageToWrite(UserInterface& ui, const CSettings& settings, const std::string& path, CImageFile& image);

// Write Disk, the rest: passes the protection setting to the drive and
// refreshes it, refuses an image that is too large for the drive (not for
// floppy drives, which are formatted to the image), and asks the drive type,
// sector count and (with `confirm`) overwrite questions the settings ask for.
bool PrepareWriteDisk(UserInterface& ui, const CSettings& settings, const CImageFile& image, CDiskDrive& drive,
                      bool confirm);

// The image file a conversion, check or description change works on: IFU, IFC
// or EXE (a raw file is refused), its facts read, its used-sectors-only flag set
// from its sizes so that exactly the sectors in its data region are processed.
bool ReadSourceImage(UserInterface& ui, const std::string& path, CImageFile& image);

// Convert: the source as ReadSourceImage gives it; a destination that is the
// source itself is refused (by name or, when both exist, as the same file
// under another name); the destination named, with the compression method of
// the settings and, for a self-extracting destination, the wizard settings file
// when one is given.
bool PrepareConvert(UserInterface& ui, const CSettings& settings, const std::string& sourcePath,
                    const std::string& destinationPath, const std::optional<std::string>& settingsFile,
                    CImageFile& source, CImageFile& destination);

// Erase: passes the protection setting to the drive, refreshes it, refuses a
// drive without sectors and (with `confirm` and the ConfirmWrite setting) asks.
bool PrepareErase(UserInterface& ui, const CSettings& settings, CDiskDrive& drive, bool confirm);

// Change Description: replaces the description stored in an IFU, IFC or EXE
// file, rewriting only its sections and trailer (the stub, the data and the
// pictures stay as they are). Should the rewrite fail, the old sections and
// trailer are put back, so that the file stays readable. Shows every failure;
// true when the new description is stored.
bool ChangeImageDescription(UserInterface& ui, const std::string& path, const std::string& description);

// After an operation that created `image` did not complete: removes the
// half-written file. Shows why when it cannot.
void DeleteUnfinishedImage(UserInterface& ui, const CImageFile& image);

// The bad-sector list of an image read with unreadable sectors, as text: the
// title, the summary (how many of how many, with sizes and percent), the column
// titles and one row per sector (number and byte offset), numbered from 1.
std::string BadSectorsReport(const CImageFile& image);
