// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/readdisktask.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/ops/readdiskoperation.h"
#include "core/settings/settings.h"
#include "core/tasks/tasksteps.h"
#include "platform/filesystem.h"

namespace {

// The folder of an absolute path: everything before its last "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

TaskOutcome ReadDiskTask::Run(const ReadDiskRequest& request, const DriveSource& source) {
    UserInterface& ui = m_frontEnd.ui;
    if (request.settingsFile && !LoadWizardSettings(ui, m_image, *request.settingsFile)) {
        return TaskOutcome::Refused;
    }
    std::optional<CDiskDrive> drive = source();
    if (!drive || !Prepare(request, *drive)) {
        return TaskOutcome::Refused;
    }
    if (m_image.Kind() == kImageSelfExtracting && request.chooseSettingsFile) {
        const std::optional<std::string> settingsFile = request.chooseSettingsFile();
        if (!settingsFile || !LoadWizardSettings(ui, m_image, *settingsFile)) {
            return TaskOutcome::Refused;
        }
    }

    ReadDiskOperation operation(*drive, m_image);
    const TaskOutcome outcome =
        OutcomeOf(m_frontEnd.run(operation, OptionsFromSettings(m_frontEnd.settings)));
    if (outcome != TaskOutcome::Completed) {
        return outcome;
    }
    m_badSectors = BadSectorsOf(m_image);
    if (!m_badSectors.Empty()) {
        ui.ShowBadSectors(m_badSectors);
    }
    return outcome;
}

bool ReadDiskTask::Prepare(const ReadDiskRequest& request, CDiskDrive& drive) {
    UserInterface& ui = m_frontEnd.ui;
    const CSettings& settings = m_frontEnd.settings;
    if (!CheckImageToCreate(ui, request.path, request.askBeforeReplacing)) {
        return false;
    }
    m_image.SetFileName(request.path);
    m_image.FileInfo().Description = request.description;
    m_image.SetCompressionMethod(static_cast<std::int32_t>(settings.CompressionMethod));
    const bool wholeDisc = request.wholeDisc || drive.Info().IsCdDvd();
    const std::uint32_t usedOnly = wholeDisc ? 0 : (settings.IgnoreUnusedSpaceReadDisk != 0 ? 1 : 0);
    drive.Info().IgnoreUnusedSpace = usedOnly;
    // The user chose the drive for this: the desktop's disk service may ask for
    // a password now, and the facts are those of the opened device.
    if (drive.Refresh(true) != 0) {
        TellUser(ui, drive.Error().Text);
        return false;
    }
    DriveInfo& info = drive.Info();
    info.IgnoreUnusedSpace = usedOnly;
    if (!wholeDisc) {
        if (info.SECTORSTOTAL == 0) {
            TellUser(ui, UiText(Msg::NoSectors, drive.Name()));
            return false;
        }
        if (usedOnly != 0 && info.SECTORSUSED == 0) {
            TellUser(ui, UiText(Msg::NoUsedSectors, drive.Name()));
            return false;
        }
    }
    // The uncompressed size, also for compressed files: how well they compress
    // is not known before.
    const std::uint64_t bytes = SectorsToProcess(info) * info.BYTESPERSEC;
    std::uint64_t freeBytes = 0;
    // A folder that cannot be asked (it does not exist, for one) is left to the
    // file's creation to report.
    if (platform::FreeBytesAvailable(FolderOf(platform::AbsolutePath(request.path)), freeBytes) == 0 &&
        freeBytes < bytes &&
        !ui.AskYesNo(UiText(Msg::NotEnoughFreeSpace, drive.Name(), info.Formatter.Size(bytes)))) {
        return false;
    }
    return true;
}
