// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/selfexesettings.h"

#include "core/errors/stringtable.h"
#include "core/settings/selfexedefaults.h"
#include "core/settings/selfexevocabulary.h"
#include "core/settings/settingsxml.h"
#include "core/xml/xmlsection.h"
#include "platform/file.h"
#include "platform/replacingfile.h"

#include <cerrno>
#include <vector>

namespace defaults = selfexe_defaults;
using selfexe_vocabulary::VisitSettingsFile;

namespace {

// The root element and version written into every settings file; a file whose root differs is
// refused as not a settings file.
constexpr std::string_view kFileRoot = "SELFEXESET";
constexpr std::string_view kFileVersion = "004";
// Must stay equal to the number in kFileVersion, because reading refuses any file whose version is
// above this value.
constexpr std::uint32_t kFileVersionNumber = 4;

// Turns the file's last system error into the unsigned code that CErrorInfo takes.
std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}

} // namespace

// The constructor and Reset share one list of defaults, so a new record holds the same values as
// one that was reset.
CSelfExeSettings::CSelfExeSettings() {
    Reset();
}

void CSelfExeSettings::Reset() {
    FilePath.clear();
    WindowsPicture.Clear();
    AboutBoxPicture.Clear();

    // Flags use 1 for on and 0 for off. By default both drive lists are offered, the welcome and
    // license pages are shown and the update page is hidden.
    ALPHABLENDING = 0;
    LOGICALDRIVES = 1;
    PHYSICALDRIVES = 1;
    LOGICALDRIVESTAGS = defaults::kLogicalDrivesTags;
    PHYSICALDRIVESTAGS = defaults::kPhysicalDrivesTags;
    WINDOWS_CUSTOMPICTURE = 0;
    WINDOWS_PICTUREPATH.clear();

    WELCOMEWINDOW_DISPLAYWINDOW = 1;
    WINDOWHEADING = defaults::kWelcomeHeading;
    WELCOMEWINDOW_WINDOWTEXT = defaults::kWelcomeText;

    LICENSEWINDOW_DISPLAYWINDOW = 1;
    LICENSEWINDOW_WINDOWHEADING1 = defaults::kLicenseHeading1;
    LICENSEWINDOW_WINDOWHEADING2 = defaults::kLicenseHeading2;
    LICENSEWINDOW_WINDOWTEXT = defaults::kLicenseText;

    UPDATEWINDOW_DISPLAYWINDOW = 0;
    FORCECONNECTION = 0;
    UPDATEWINDOW_WINDOWHEADING1 = defaults::kUpdateHeading1;
    UPDATEWINDOW_WINDOWHEADING2 = defaults::kUpdateHeading2;
    UPDATEWINDOW_WINDOWTEXT = defaults::kUpdateText;
    INFOURL = defaults::kInfoUrl;
    VERSION = defaults::kVersion;

    MAINWINDOW_WINDOWHEADING1 = defaults::kMainHeading1;
    MAINWINDOW_WINDOWHEADING2 = defaults::kMainHeading2;
    MAINWINDOW_WINDOWTEXT = defaults::kMainText;

    PRODUCTNAME = defaults::kProductName;
    PRODUCTVERSION = defaults::kProductVersion;
    RELEASEDATE = defaults::kReleaseDate;
    WEBSITETEXT = defaults::kWebSite;
    WEBSITEURL = defaults::kWebSite;
    WINDOWTITLE = defaults::kAboutTitle;
    ABOUTBOX_WINDOWTEXT = defaults::kRightsNotice;
    ABOUTBOX_CUSTOMPICTURE = 0;
    ABOUTBOX_PICTUREPATH.clear();

    // WINVERFAILEXECUTE 0 refuses no system; see RefusesToRun.
    WINVERFAILEXECUTE = 0;
    EXECUTIONLEVEL = 0;
    CONFIRMOVERWRITE = 1;
    INFORMSUCCESS = 1;
    WARNDRIVETYPE = 1;
    WARNSECTORS = 0;
    PROTECTCDRIVE = 1;
    PLAYSOUND = 1;
    SESSIONRESTART = 0;
    FLOPPYSCANMEDIA = 0;
    FLOPPYVERIFYWRITE = 0;
    FLOPPYFORMATDISK = 0;
    FLOPPYRECREATEBAD = 0;
}

// Tests WINVERFAILEXECUTE as a bit mask against one class bit. With WINVERFAILEXECUTE 6 and
// osClass 2, 6 & 2 is 2, so the stub refuses; with osClass 1 the result is 0 and it runs. A
// negative member is taken as its 32-bit pattern.
bool CSelfExeSettings::RefusesToRun(std::uint32_t osClass) const {
    return osClass != 0 && (static_cast<std::uint32_t>(WINVERFAILEXECUTE) & osClass) != 0;
}

// Passes the flag to both pictures so that they keep or drop their file bytes alike.
void CSelfExeSettings::SetKeepRaw(bool keep) {
    WindowsPicture.SetKeepRaw(keep);
    AboutBoxPicture.SetKeepRaw(keep);
}

std::string CSelfExeSettings::SettingsFileText() const {
    // ReadSettingsFile drives the same VisitSettingsFile walk, so every element written here is
    // one that reading looks for.
    XmlSectionWriter writer(kFileRoot, kFileVersion);
    SettingsXmlWriter visitor(writer);
    VisitSettingsFile(visitor, *this);
    return writer.Finish();
}

int CSelfExeSettings::WriteSettingsFile(CErrorInfo& error) const {
    // Built whole in memory first, so the write below hands the file all of it in one call.
    std::string text = SettingsFileText();
    // The old file stays whole until the new one is complete: a full disk or a
    // failing write must not cost the user the settings they had.
    platform::ReplacingFile file;
    if (!file.Open(FilePath)) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::OpenFailed, FilePath);
        return -1;
    }
    if (!file.Write(text.data(), text.size())) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::WriteToFailed, FilePath);
        return -3;
    }
    // Only a successful Commit puts the new file in place; a failure here is reported as
    // CloseFailed with -4.
    if (!file.Commit()) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::CloseFailed, FilePath);
        return -4;
    }
    return 0;
}

int CSelfExeSettings::ReadSettingsFile(bool checkPictures, CErrorInfo& error) {
    platform::File file;
    if (!file.Open(FilePath, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        error.SetError(Code(file), Msg::OpenFailed, FilePath);
        return -1;
    }
    file.AdviseSequential();
    std::int64_t size = file.Size();
    // A negative size is how the file reports that it could not get the size.
    if (size < 0) {
        error.SetError(Code(file), Msg::GetFileSizeFailed, FilePath);
        return -2;
    }
    // A settings file must fit into a self-extracting image file's section.
    if (static_cast<std::uint64_t>(size) > kMaxSectionSize) {
        error.SetError(0, Msg::NotSettingsFile, FilePath);
        return -8;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::int64_t n = file.Read(text.data(), text.size());
    // A short read also counts as a failure; n is then not negative and there is no system error,
    // so the code passed is 0.
    if (n != size) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, FilePath);
        return -3;
    }
    // Closing is checked before parsing, so a close failure returns -4 while the record is still
    // untouched.
    if (!file.Close()) {
        error.SetError(Code(file), Msg::CloseFailed, FilePath);
        return -4;
    }

    XmlSectionReader reader;
    // Up to this check the record is untouched: every failure above or here leaves its values as
    // they were.
    if (!reader.Parse(text, kFileRoot)) {
        error.SetError(0, Msg::NotSettingsFile, FilePath);
        return -8;
    }
    // Older versions are accepted and read with the current vocabulary.
    if (reader.Version() > kFileVersionNumber) {
        error.SetError(0, Msg::NewerVersion, FilePath, CStringTable::Current().ProgramName());
        return -5;
    }
    SettingsXmlReader visitor(reader);
    // From here on the record holds the file's values, even when a picture check below then fails
    // with -6 or -7.
    VisitSettingsFile(visitor, *this);

    if (checkPictures) {
        // The files are only checked for being there; they are loaded when a
        // self-extracting image file is built.
        platform::File picture;
        // Opened only to prove the file can be opened for reading; the windows picture is checked
        // only when its custom-picture flag is on.
        if (WINDOWS_CUSTOMPICTURE != 0 && !picture.Open(WINDOWS_PICTUREPATH, platform::File::ReadAccess,
                                                        platform::File::Disposition::OpenExisting)) {
            error.SetError(Code(picture), Msg::OpenFailed, WINDOWS_PICTUREPATH);
            return -6;
        }
        // A fresh object replaces the first one, so the about picture is opened on its own File
        // and not on the one already opened.
        picture = platform::File();
        // The about picture is checked whenever a path is given, whatever the
        // flag says: the editor keeps the two in step.
        if (!ABOUTBOX_PICTUREPATH.empty() && !picture.Open(ABOUTBOX_PICTUREPATH, platform::File::ReadAccess,
                                                           platform::File::Disposition::OpenExisting)) {
            error.SetError(Code(picture), Msg::OpenFailed, ABOUTBOX_PICTUREPATH);
            return -7;
        }
    }
    return 0;
}
