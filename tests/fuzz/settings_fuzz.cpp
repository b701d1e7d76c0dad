// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard settings of self-extracting image files: settings files read from
// disk as the settings editor opens them, and the section embedded in a
// self-extracting file with its pictures, read from the file as the stub and
// the main program read it. What was read must be written and read back the
// same.
#include "fuzzsupport.h"

#include "core/image/embeddedsettings.h"
#include "core/settings/selfexesettings.h"

#include <string_view>

namespace {

constexpr unsigned kRead = platform::File::ReadAccess;

// A record read from a settings file (whole, even when a picture named in it
// is missing) is saved and opened again.
void CheckSettingsFileRoundTrip(const CSelfExeSettings& read) {
    CSelfExeSettings copy = read;
    copy.FilePath = fuzz::ScratchDir() + "/saved.ssf";
    CErrorInfo error;
    FUZZ_CHECK_OK(copy.WriteSettingsFile(error), error.Text);
    CSelfExeSettings again;
    again.FilePath = copy.FilePath;
    FUZZ_CHECK_OK(again.ReadSettingsFile(false, error), error.Text);
    FUZZ_CHECK(again == copy);
}

// A section read with its pictures' bytes kept is embedded in a new file and
// read from there.
void CheckEmbeddedRoundTrip(CSelfExeSettings& read) {
    const std::string path =
        fuzz::WriteScratchFile("written.exe", fuzz::Input(reinterpret_cast<const std::uint8_t*>("MZ"), 2));
    platform::File file;
    FUZZ_CHECK(file.Open(path, platform::File::ReadAccess | platform::File::WriteAccess,
                         platform::File::Disposition::OpenExisting));
    FileRegion section;
    CErrorInfo error;
    FUZZ_CHECK_OK(WriteEmbeddedSettings(file, path, read, section, error), error.Text);
    CSelfExeSettings again;
    again.SetKeepRaw(true);
    FUZZ_CHECK_OK(ReadEmbeddedSettings(file, path, section, again, error), error.Text);
    FUZZ_CHECK(again == read);
}

} // namespace

// A settings file (".ssf"), read with the pictures it names checked, as the
// editor opens one.
DRAVELON_FUZZ_TARGET(settings_file) {
    CSelfExeSettings settings;
    settings.FilePath = fuzz::WriteScratchFile("input.ssf", {data, size});
    CErrorInfo error;
    const int result = settings.ReadSettingsFile(true, error);
    if (result != 0) {
        FUZZ_CHECK(result < 0 && !error.Text.empty());
    }
    if (result == 0 || result == -6 || result == -7) {
        CheckSettingsFileRoundTrip(settings);
    }
    return 0;
}

// The SELFEXESETTINGS section and the pictures before it. The input is the
// file; the section runs from the last "<?xml" (or the file's start) to its
// end, as a trailer would place it.
DRAVELON_FUZZ_TARGET(embedded_settings) {
    const std::string path = fuzz::WriteScratchFile("input.exe", {data, size});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t at = text.rfind("<?xml");
    const FileRegion section{at == std::string_view::npos ? 0 : at, size};
    platform::File file;
    FUZZ_CHECK(file.Open(path, kRead, platform::File::Disposition::OpenExisting));
    CSelfExeSettings settings;
    settings.SetKeepRaw(true);
    CErrorInfo error;
    const int result = ReadEmbeddedSettings(file, path, section, settings, error);
    if (result != 0) {
        FUZZ_CHECK(result < 0 && !error.Text.empty());
        return 0;
    }
    FUZZ_CHECK(settings.WINDOWS_CUSTOMPICTURE == 0 || settings.WindowsPicture.IsEmpty() ||
               !settings.WindowsPicture.RawBytes().empty());
    CheckEmbeddedRoundTrip(settings);
    return 0;
}
