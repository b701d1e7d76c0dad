// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexepreview.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "dravelon/ssfeditor/ssfeditormessages.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder only this user can enter, removed with what is left in it when the
// preview is over.
class PrivateFolder {
public:
    // Creates the preview file in a fresh private folder, runs it and cleans up. Run reads the
    // chosen settings into an image and reserves a file name through PrivateFolder. It then writes
    // a self-extracting file with no partitions, makes it executable for the owner, and hands it
    // to the runAndWait hook between hideWindow and showWindow. Once the name is reserved, every
    // path unlinks the file before the folder's destructor calls rmdir, which only removes an
    // empty folder. A cancelled dialog or a missing chooser gives -1; each later failure returns
    // its own code from -2 to -5.
    explicit PrivateFolder(std::string base) {
        if (base.empty()) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp && *tmp ? tmp : "/tmp";
        }
        std::string pattern = base + "/Dravelon-preview-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            m_path = buffer.data();
        }
    }
    ~PrivateFolder() {
        if (!m_path.empty()) {
            rmdir(m_path.c_str());
        }
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return m_path; }

    // Reserves a file name in the folder that nobody can guess, ending in
    // ".exe"; empty on failure.
    std::string UniqueExe() const {
        // mkstemps replaces the six X characters and leaves the last 4 characters, ".exe", as they
        // are; it also creates the file, so the name stays reserved until it is unlinked.
        std::string pattern = m_path + "/DravelonXXXXXX.exe";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd = mkstemps(buffer.data(), 4);
        if (fd < 0) {
            return {};
        }
        close(fd);
        return buffer.data();
    }

private:
    std::string m_path;
};

} // namespace

int CSelfExePreview::Run() {
    const std::optional<std::string> chosen = m_hooks.chooseFile ? m_hooks.chooseFile() : std::nullopt;
    if (!chosen) {
        return -1;
    }
    CImageFile image;
    image.SetStubSource(m_hooks.stubSource);
    CSelfExeSettings& settings = image.Settings();
    settings.FilePath = *chosen;
    CErrorInfo error;
    if (settings.ReadSettingsFile(false, error) != 0) {
        m_ui.ShowMessage(error.Text, MessageIcon::Error);
        return -2;
    }
    // The preview cannot write, so it never asks for administrator rights.
    settings.EXECUTIONLEVEL = 0;

    const PrivateFolder folder(m_hooks.tempDir);
    // UniqueExe is skipped when mkdtemp failed, because an empty folder path would put the pattern
    // at the root of the file system.
    const std::string path = folder.Path().empty() ? std::string() : folder.UniqueExe();
    if (path.empty()) {
        m_ui.ShowMessage(UiTextNumber(kMsgNoTemporaryPath), MessageIcon::Error);
        return -3;
    }
    m_filePath = path;
    const auto removeFile = [this] {
        unlink(m_filePath.c_str());
        m_filePath.clear();
    };

    image.SetFileName(path);
    DriveInfo drive;
    drive.DRIVETYPE = kDriveTypeRemovable;
    const PartitionList partitions;
    if (image.OpenFile(platform::File::WriteAccess) != 0 ||
        image.BeginWrite(&drive, &partitions, nullptr) != 0 || image.EndWrite() != 0 ||
        image.WriteInfo() != 0 || image.CloseFile() != 0) {
        const std::string text = image.Error().Text;
        image.CloseFile();
        removeFile();
        m_ui.ShowMessage(text, MessageIcon::Error);
        return -4;
    }
    // S_IRWXU alone gives the owner read, write and execute and clears every other permission bit.
    chmod(path.c_str(), S_IRWXU);

    if (m_hooks.hideWindow) {
        m_hooks.hideWindow();
    }
    const bool started = m_hooks.runAndWait && m_hooks.runAndWait(path);
    if (m_hooks.showWindow) {
        m_hooks.showWindow();
    }
    removeFile();
    if (!started) {
        m_ui.ShowMessage(UiTextNumber(kMsgPreviewFailed), MessageIcon::Error);
        return -5;
    }
    return 0;
}
