// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/embeddedsettings.h"

#include "core/errors/stringtable.h"
#include "core/image/imagecontainer.h"
#include "core/settings/selfexevocabulary.h"
#include "core/settings/settingsxml.h"
#include "core/xml/xmlsection.h"

#include <cerrno>
#include <vector>

using selfexe_vocabulary::EmbeddedPicture;
using selfexe_vocabulary::VisitEmbedded;

namespace {

// The root element name, written by WriteEmbeddedSettings and required when the section is read
// back.
constexpr std::string_view kEmbeddedRoot = "SELFEXESETTINGS";
constexpr std::string_view kEmbeddedVersion = "003";
// The numeric form of kEmbeddedVersion. Sections whose parsed version is higher are refused; equal
// and lower versions are read.
constexpr std::uint32_t kEmbeddedVersionNumber = 3;

// The file's last platform error, as the unsigned code CErrorInfo takes.
std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}

} // namespace

std::string PictureTypeFromPath(std::string_view path) {
    // At least four characters are needed for a dot and a three-letter extension.
    if (path.size() < 4) {
        return {};
    }
    std::string ext(path.substr(path.size() - 4));
    // ASCII uppercasing makes ".png", ".Png" and ".PNG" match alike.
    for (char& c : ext) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (ext == ".BMP" || ext == ".JPG" || ext == ".PNG") {
        // The type comes back without its dot, such as "PNG"; any other extension gives an empty
        // type.
        return ext.substr(1);
    }
    return {};
}

namespace {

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
    // The size is checked before the whole file is allocated; a larger file fails as a read error
    // with EFBIG.
    if (static_cast<std::uint64_t>(size) > kMaxPictureFileSize) {
        error.SetError(EFBIG, Msg::ReadFromFailed, path);
        return -2;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::int64_t n = file.Read(bytes.data(), bytes.size());
    // A short read that reported no error is recorded with code 0.
    if (n != size) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, path);
        return -2;
    }
    // A failed close fails the load even though all bytes were read.
    if (!file.Close()) {
        error.SetError(Code(file), Msg::CloseFailed, path);
        return -4;
    }
    return 0;
}

// Loads one embedded picture. 0, -1 when its bytes cannot be read (or lie
// where no picture can be), -2 when they do not decode.
int LoadEmbeddedPicture(platform::File& file, const std::string& imagePath, const FileRegion& section,
                        const EmbeddedPicture& where, CPictureImage& picture, CErrorInfo& error) {
    // Pictures are written before the section, which has been read whole and so
    // lies inside the file; a picture anywhere else means a damaged file.
    if (where.start > where.end || where.end > section.start ||
        where.end - where.start > kMaxPictureFileSize) {
        // No system call failed here, so the error code is 0.
        error.SetError(0, Msg::ReadFromFailed, imagePath);
        return -1;
    }
    // The range was bounded by the check above, so this allocation is at most kMaxPictureFileSize.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(where.end - where.start));
    std::int64_t n = file.ReadAt(where.start, bytes.data(), bytes.size());
    if (n != static_cast<std::int64_t>(bytes.size())) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, imagePath);
        return -1;
    }
    // The type recorded in the section decides how the bytes are decoded.
    if (!picture.LoadFromMemory(bytes, where.type, imagePath)) {
        error = picture.Error();
        return -2;
    }
    return 0;
}

// Loads a built-in picture; `name` stands for it in messages.
bool LoadBuiltInPicture(std::span<const std::uint8_t> bytes, const char* name, CPictureImage& picture,
                        CErrorInfo& error) {
    // An empty built-in resource is reported as a failure to open it under its resource name.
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

int WriteEmbeddedSettings(platform::File& file, const std::string& imagePath,
                          const CSelfExeSettings& settings, FileRegion& section, CErrorInfo& error) {
    // Pictures are appended at the end of the file, and the section follows them;
    // LoadEmbeddedPicture relies on that order.
    if (!file.SeekToEnd()) {
        error.SetError(Code(file), Msg::SetFilePointerFailed, imagePath);
        return -10;
    }
    // Groups that embed no picture keep their default-constructed record.
    EmbeddedPicture pictures[2];
    struct Source {
        std::int32_t custom;
        const std::string& path;
        const CPictureImage& picture;
        int base; // the group's "open" result; read, write, close follow
    };
    // Windows results run -2 open, -3 read, -4 write, -5 close; about-box results run -6 to -9.
    const Source sources[2] = {
        {settings.WINDOWS_CUSTOMPICTURE, settings.WINDOWS_PICTUREPATH, settings.WindowsPicture, -2},
        {settings.ABOUTBOX_CUSTOMPICTURE, settings.ABOUTBOX_PICTUREPATH, settings.AboutBoxPicture, -6},
    };
    for (int i = 0; i < 2; ++i) {
        const Source& source = sources[i];
        // Only groups with a custom picture write bytes.
        if (source.custom == 0) {
            continue;
        }
        // The current position becomes the picture's start before its bytes are written.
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
                // ReadPictureFile gives -1, -2 or -4, so base + result + 1 maps them to open, read
                // and close: -2, -3 and -5 for the Windows picture.
                return source.base + result + 1;
            }
            // `bytes` points into `loaded`, which stays alive until the end of this iteration.
            bytes = loaded;
        }
        if (!file.Write(bytes.data(), bytes.size())) {
            error.SetError(Code(file), Msg::WriteToFailed, imagePath);
            // A write failure lands between read and close: -4 for the Windows picture, -8 for the
            // about box.
            return source.base - 2;
        }
        pictures[i].start = static_cast<std::uint64_t>(start);
        // The end is one past the last byte, so end − start is the picture's length.
        pictures[i].end = pictures[i].start + bytes.size();
    }

    XmlSectionWriter writer(kEmbeddedRoot, kEmbeddedVersion);
    SettingsXmlWriter visitor(writer);
    // With the writer visitor, the settings and both picture records go into the section text.
    VisitEmbedded(visitor, settings, pictures[0], pictures[1]);
    // The section is appended after the pictures. Any failure there returns -1 whatever
    // AppendImageSection returned.
    if (AppendImageSection(file, imagePath, writer.Finish(), section, error) != 0) {
        return -1;
    }
    return 0;
}

int ReadEmbeddedSettings(platform::File& file, const std::string& imagePath, const FileRegion& section,
                         CSelfExeSettings& settings, CErrorInfo& error) {
    // Reset comes before any read that can fail.
    settings.Reset();
    std::string text;
    if (ReadImageSection(file, imagePath, section, kEmbeddedRoot, text, error) != 0) {
        return -1;
    }
    XmlSectionReader reader;
    if (!reader.Parse(text, kEmbeddedRoot)) {
        error.SetError(0, Msg::InvalidSection, imagePath, kEmbeddedRoot);
        // A section that does not parse under the expected root gives -9.
        return -9;
    }
    if (reader.Version() > kEmbeddedVersionNumber) {
        error.SetError(0, Msg::NewerVersion, imagePath, CStringTable::Current().ProgramName());
        return -2;
    }
    EmbeddedPicture windows;
    EmbeddedPicture about;
    SettingsXmlReader visitor(reader);
    // With the reader visitor, this fills both the settings and the two picture records.
    VisitEmbedded(visitor, settings, windows, about);

    // A start or end of 0 means the group has no embedded picture, matching what
    // WriteEmbeddedSettings leaves for such groups.
    bool windowsEmbedded = windows.start != 0 && windows.end != 0;
    bool aboutEmbedded = about.start != 0 && about.end != 0;
    if (windowsEmbedded) {
        int result = LoadEmbeddedPicture(file, imagePath, section, windows, settings.WindowsPicture, error);
        if (result != 0) {
            // Read failures map to -3 for the Windows picture and -6 for the about box; decode
            // failures map to -4 and -7.
            return result == -1 ? -3 : -4;
        }
    }
    if (aboutEmbedded) {
        int result = LoadEmbeddedPicture(file, imagePath, section, about, settings.AboutBoxPicture, error);
        if (result != 0) {
            return result == -1 ? -6 : -7;
        }
    }
    // Built-in pictures fill only the groups that had no embedded picture, and only when the
    // settings provide built-ins; a failure returns -5 for Windows or -8 for the about box.
    if (const BuiltInPictures* builtIn = settings.BuiltIns(); builtIn != nullptr) {
        if (!windowsEmbedded &&
            !LoadBuiltInPicture(builtIn->windows, "IDR_WINDOWS_PICTURE", settings.WindowsPicture, error)) {
            return -5;
        }
        if (!aboutEmbedded && !LoadBuiltInPicture(builtIn->aboutBox, "IDR_ABOUT_BOX_PICTURE",
                                                  settings.AboutBoxPicture, error)) {
            return -8;
        }
    }
    return 0;
}
