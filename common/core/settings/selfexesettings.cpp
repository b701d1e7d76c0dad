// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/selfexesettings.h"

#include "core/errors/stringtable.h"
#include "core/image/imagecontainer.h"
#include "core/image/xmlsection.h"
#include "core/settings/selfexedefaults.h"
#include "core/settings/selfexevocabulary.h"
#include "core/settings/settingsxml.h"
#include "platform/replacingfile.h"

#include <cerrno>
#include <vector>

namespace defaults = selfexe_defaults;
using selfexe_vocabulary::EmbeddedPicture;
using selfexe_vocabulary::VisitEmbedded;
using selfexe_vocabulary::VisitSettingsFile;

namespace {

constexpr std::string_view kFileRoot = "SELFEXESET";
constexpr std::string_view kFileVersion = "004";
constexpr std::uint32_t kFileVersionNumber = 4;
constexpr std::string_view kEmbeddedRoot = "SELFEXESETTINGS";
constexpr std::string_view kEmbeddedVersion = "003";
constexpr std::uint32_t kEmbeddedVersionNumber = 3;

std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}

// The picture type a file name's last four characters give, or empty.
std::string PictureTypeFromPath(std::string_view path) {
    if (path.size() < 4) {
        return {};
    }
    std::string ext(path.substr(path.size() - 4));
    for (char& c : ext) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (ext == ".BMP" || ext == ".JPG" || ext == ".PNG") {
        return ext.substr(1);
    }
    return {};
}

// Reads a whole picture file for embedding. 0, or -1 open, -2 read, -4 close
// (the caller adds its group's base).
int ReadPictureFile(const std::string& path, std::vector<std::uint8_t>& bytes, CErrorInfo& error) {
    platform::File file;
    if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        error.SetError(Code(file), Msg::OpenFailed, path);
        return -1;
    }
    file.AdviseSequential();
    std::int64_t size = file.Size();
    if (size < 0) {
        error.SetError(Code(file), Msg::ReadFromFailed, path);
        return -2;
    }
    if (static_cast<std::uint64_t>(size) > kMaxPictureFileSize) {
        error.SetError(EFBIG, Msg::ReadFromFailed, path);
        return -2;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::int64_t n = file.Read(bytes.data(), bytes.size());
    if (n != size) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, path);
        return -2;
    }
    if (!file.Close()) {
        error.SetError(Code(file), Msg::CloseFailed, path);
        return -4;
    }
    return 0;
}

} // namespace

CSelfExeSettings::CSelfExeSettings() {
    Reset();
}

void CSelfExeSettings::Reset() {
    FilePath.clear();
    WindowsPicture.Clear();
    AboutBoxPicture.Clear();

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

bool CSelfExeSettings::RefusesToRun(std::uint32_t osClass) const {
    return osClass != 0 && (static_cast<std::uint32_t>(WINVERFAILEXECUTE) & osClass) != 0;
}

void CSelfExeSettings::SetKeepRaw(bool keep) {
    WindowsPicture.SetKeepRaw(keep);
    AboutBoxPicture.SetKeepRaw(keep);
}

std::string CSelfExeSettings::SettingsFileText() const {
    XmlSectionWriter writer(kFileRoot, kFileVersion);
    SettingsXmlWriter visitor(writer);
    VisitSettingsFile(visitor, *this);
    return writer.Finish();
}

int CSelfExeSettings::WriteSettingsFile(CErrorInfo& error) const {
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
    if (n != size) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, FilePath);
        return -3;
    }
    if (!file.Close()) {
        error.SetError(Code(file), Msg::CloseFailed, FilePath);
        return -4;
    }

    XmlSectionReader reader;
    if (!reader.Parse(text, kFileRoot)) {
        error.SetError(0, Msg::NotSettingsFile, FilePath);
        return -8;
    }
    if (reader.Version() > kFileVersionNumber) {
        error.SetError(0, Msg::NewerVersion, FilePath, CStringTable::Current().ProgramName());
        return -5;
    }
    SettingsXmlReader visitor(reader);
    VisitSettingsFile(visitor, *this);

    if (checkPictures) {
        // The files are only checked for being there; they are loaded when a
        // self-extracting image file is built.
        platform::File picture;
        if (WINDOWS_CUSTOMPICTURE != 0 && !picture.Open(WINDOWS_PICTUREPATH, platform::File::ReadAccess,
                                                        platform::File::Disposition::OpenExisting)) {
            error.SetError(Code(picture), Msg::OpenFailed, WINDOWS_PICTUREPATH);
            return -6;
        }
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

int CSelfExeSettings::WriteEmbedded(platform::File& file, const std::string& imagePath, FileRegion& section,
                                    CErrorInfo& error) {
    if (!file.SeekToEnd()) {
        error.SetError(Code(file), Msg::SetFilePointerFailed, imagePath);
        return -10;
    }
    EmbeddedPicture pictures[2];
    struct Source {
        std::int32_t custom;
        const std::string& path;
        const CPictureImage& picture;
        int base; // the group's "open" result; read, write, close follow
    };
    const Source sources[2] = {
        {WINDOWS_CUSTOMPICTURE, WINDOWS_PICTUREPATH, WindowsPicture, -2},
        {ABOUTBOX_CUSTOMPICTURE, ABOUTBOX_PICTUREPATH, AboutBoxPicture, -6},
    };
    for (int i = 0; i < 2; ++i) {
        const Source& source = sources[i];
        if (source.custom == 0) {
            continue;
        }
        std::int64_t start = file.Position();
        if (start < 0) {
            error.SetError(Code(file), Msg::SetFilePointerFailed, imagePath);
            return -10;
        }
        // Rewriting a file's sections writes the bytes it was read with again;
        // otherwise the picture comes from its file.
        std::vector<std::uint8_t> loaded;
        std::span<const std::uint8_t> bytes = source.picture.RawBytes();
        if (!bytes.empty()) {
            pictures[i].type = source.picture.Type();
        } else if (source.picture.KeepRaw()) {
            // Held for rewriting, yet without bytes: the file the record was read
            // from embeds no picture for this group (its start or end is 0), and
            // the rewritten one says the same instead of looking for a file.
            continue;
        } else {
            pictures[i].type = PictureTypeFromPath(source.path);
            int result = ReadPictureFile(source.path, loaded, error);
            if (result != 0) {
                return source.base + result + 1;
            }
            bytes = loaded;
        }
        if (!file.Write(bytes.data(), bytes.size())) {
            error.SetError(Code(file), Msg::WriteToFailed, imagePath);
            return source.base - 2;
        }
        pictures[i].start = static_cast<std::uint64_t>(start);
        pictures[i].end = pictures[i].start + bytes.size();
    }

    XmlSectionWriter writer(kEmbeddedRoot, kEmbeddedVersion);
    SettingsXmlWriter visitor(writer);
    VisitEmbedded(visitor, *this, pictures[0], pictures[1]);
    if (AppendImageSection(file, imagePath, writer.Finish(), section, error) != 0) {
        return -1;
    }
    return 0;
}

namespace {

// Loads one embedded picture. 0, -1 when its bytes cannot be read (or lie
// where no picture can be), -2 when they do not decode.
int LoadEmbeddedPicture(platform::File& file, const std::string& imagePath, const FileRegion& section,
                        const EmbeddedPicture& where, CPictureImage& picture, CErrorInfo& error) {
    // Pictures are written before the section, which has been read whole and so
    // lies inside the file; a picture anywhere else means a damaged file.
    if (where.start > where.end || where.end > section.start ||
        where.end - where.start > kMaxPictureFileSize) {
        error.SetError(0, Msg::ReadFromFailed, imagePath);
        return -1;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(where.end - where.start));
    std::int64_t n = file.ReadAt(where.start, bytes.data(), bytes.size());
    if (n != static_cast<std::int64_t>(bytes.size())) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, imagePath);
        return -1;
    }
    if (!picture.LoadFromMemory(bytes, where.type, imagePath)) {
        error = picture.Error();
        return -2;
    }
    return 0;
}

// Loads a built-in picture; `name` stands for it in messages.
bool LoadBuiltInPicture(std::span<const std::uint8_t> bytes, const char* name, CPictureImage& picture,
                        CErrorInfo& error) {
    if (bytes.empty()) {
        error.SetError(0, Msg::OpenFailed, name);
        return false;
    }
    if (!picture.LoadFromMemory(bytes, "PNG", name)) {
        error = picture.Error();
        return false;
    }
    return true;
}

} // namespace

int CSelfExeSettings::ReadEmbedded(platform::File& file, const std::string& imagePath,
                                   const FileRegion& section, CErrorInfo& error) {
    Reset();
    std::string text;
    if (ReadImageSection(file, imagePath, section, kEmbeddedRoot, text, error) != 0) {
        return -1;
    }
    XmlSectionReader reader;
    if (!reader.Parse(text, kEmbeddedRoot)) {
        error.SetError(0, Msg::InvalidSection, imagePath, kEmbeddedRoot);
        return -9;
    }
    if (reader.Version() > kEmbeddedVersionNumber) {
        error.SetError(0, Msg::NewerVersion, imagePath, CStringTable::Current().ProgramName());
        return -2;
    }
    EmbeddedPicture windows;
    EmbeddedPicture about;
    SettingsXmlReader visitor(reader);
    VisitEmbedded(visitor, *this, windows, about);

    bool windowsEmbedded = windows.start != 0 && windows.end != 0;
    bool aboutEmbedded = about.start != 0 && about.end != 0;
    if (windowsEmbedded) {
        int result = LoadEmbeddedPicture(file, imagePath, section, windows, WindowsPicture, error);
        if (result != 0) {
            return result == -1 ? -3 : -4;
        }
    }
    if (aboutEmbedded) {
        int result = LoadEmbeddedPicture(file, imagePath, section, about, AboutBoxPicture, error);
        if (result != 0) {
            return result == -1 ? -6 : -7;
        }
    }
    if (m_builtIn.pictures != nullptr) {
        if (!windowsEmbedded &&
            !LoadBuiltInPicture(m_builtIn.pictures->windows, "IDR_WINDOWS_PICTURE", WindowsPicture, error)) {
            return -5;
        }
        if (!aboutEmbedded && !LoadBuiltInPicture(m_builtIn.pictures->aboutBox, "IDR_ABOUT_BOX_PICTURE",
                                                  AboutBoxPicture, error)) {
            return -8;
        }
    }
    return 0;
}
