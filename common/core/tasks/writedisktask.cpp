// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/writedisktask.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/ops/writediskoperation.h"
#include "core/settings/settings.h"
#include "core/tasks/tasksteps.h"
#include "platform/file.h"

TaskOutcome WriteDiskTask::Run(const WriteDiskRequest& request, const DriveSource& source) {
    if (!ReadImage(request)) {
        return TaskOutcome::Refused;
    }
    std::optional<CDiskDrive> drive = source();
    if (!drive || !Prepare(request, *drive)) {
        return TaskOutcome::Refused;
    }
    WriteDiskOperation operation(m_image, *drive);
    OperationOptions options = OptionsFromSettings(m_frontEnd.settings);
    options.VerifyWrite = request.verify.value_or(options.VerifyWrite);
    const TaskOutcome outcome = OutcomeOf(m_frontEnd.run(operation, options));
    m_differing = operation.Differing();
    return outcome;
}

bool WriteDiskTask::ReadImage(const WriteDiskRequest& request) {
    UserInterface& ui = m_frontEnd.ui;
    if (request.kind) {
        m_image.SetFileName(request.path, *request.kind);
    } else {
        m_image.SetFileName(request.path);
    }
    if (m_image.OpenFile(platform::File::ReadAccess) != 0 || m_image.ReadInfo() != 0) {
        const std::string text = m_image.Error().Text;
        m_image.CloseFile();
        TellUser(ui, text);
        return false;
    }
    if (m_image.CloseFile() != 0) {
        TellUser(ui, m_image.Error().Text);
        return false;
    }
    DriveInfo& source = m_image.Info();
    const std::uint64_t size = m_image.FileInfo().UncompressedSize;
    // A compressed image that ends inside a sector cannot be written whole.
    if (IsCompressedSource(m_image.Source()) && size % source.BYTESPERSEC != 0) {
        TellUser(ui, UiText(Msg::NotWholeSectors, m_image.FileName(), size, source.BYTESPERSEC));
        return false;
    }
    // An image of the whole disk is written in part when the settings say so;
    // one of the used sectors only is always written whole. One whose size is
    // not recorded counts as one of the whole disk.
    const bool wholeDisk = !m_image.SizeKnown() || size > source.SECTORSUSED * source.BYTESPERSEC;
    source.IgnoreUnusedSpace = wholeDisk ? (m_frontEnd.settings.IgnoreUnusedSpaceWriteDisk != 0 ? 1 : 0) : 1;
    return true;
}

bool WriteDiskTask::Prepare(const WriteDiskRequest& request, CDiskDrive& drive) {
    UserInterface& ui = m_frontEnd.ui;
    const CSettings& settings = m_frontEnd.settings;
    const DriveInfo& source = m_image.Info();
    drive.SetProtect(settings.ProtectCDrive != 0);
    // The user chose the drive for this: the desktop's disk service may ask for
    // a password now, and the facts are those of the opened device.
    if (drive.Refresh(true) != 0) {
        TellUser(ui, drive.Error().Text);
        return false;
    }
    const DriveInfo& target = drive.Info();
    // Without a recorded size, the sizes below are not known before the write:
    // it stops at the disk's end if the image is larger.
    const bool sized = m_image.SizeKnown();
    if (settings.IgnoreUnusedSpaceWriteDisk != 0 && source.SECTORSUSED == 0 && sized) {
        TellUser(ui, UiText(Msg::NoUsedSectors, m_image.FileName()));
        return false;
    }
    const std::uint64_t bytes = SectorsToProcess(source) * source.BYTESPERSEC;
    const std::uint64_t capacity = target.SECTORSTOTAL * target.BYTESPERSEC;
    // A floppy disk is formatted to the image's geometry: its present size
    // says nothing.
    if (sized && bytes > capacity && !target.IsFloppy()) {
        TellUser(ui,
                 UiText(Msg::DriveTooSmall, target.Formatter.Size(capacity), source.Formatter.Size(bytes)));
        return false;
    }
    if (settings.WarnDriveType != 0 && source.DRIVETYPE != target.DRIVETYPE &&
        !ui.AskYesNo(UiText(Msg::DriveTypeDiffers, source.DRIVETYPE, target.DRIVETYPE))) {
        return false;
    }
    if (settings.WarnSectors != 0 && sized && source.SECTORSTOTAL != target.SECTORSTOTAL &&
        !ui.AskYesNo(UiText(Msg::SectorCountDiffers, CValueFormatter::Grouped(source.SECTORSTOTAL),
                            CValueFormatter::Grouped(target.SECTORSTOTAL)))) {
        return false;
    }
    return !request.confirmOverwrite || ConfirmOverwrite(ui, settings, drive);
}
