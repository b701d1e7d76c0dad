// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/stubwritestep.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "core/settings/settings.h"
#include "core/tasks/writedisktask.h"
#include "core/wizard/stubdrivelist.h"
#include "core/wizard/stubmessages.h"

CSettings StubWriteSettings(const CSelfExeSettings& s) {
    CSettings settings;
    settings.LogicalDrivesTags = s.LOGICALDRIVESTAGS;
    settings.PhysicalDrivesTags = s.PHYSICALDRIVESTAGS;
    settings.ConfirmWrite = s.CONFIRMOVERWRITE != 0 ? 1 : 0;
    settings.WarnDriveType = s.WARNDRIVETYPE != 0 ? 1 : 0;
    settings.WarnSectors = s.WARNSECTORS != 0 ? 1 : 0;
    settings.ProtectCDrive = s.PROTECTCDRIVE != 0 ? 1 : 0;
    settings.PlaySound = s.PLAYSOUND != 0 ? 1 : 0;
    // How much of the image is written follows from the image alone.
    settings.IgnoreUnusedSpaceWriteDisk = 0;
    settings.FloppyFormatDisk = s.FLOPPYFORMATDISK != 0 ? 1 : 0;
    settings.FloppyRecreateBad = s.FLOPPYRECREATEBAD != 0 ? 1 : 0;
    settings.FloppyVerifyWrite = s.FLOPPYVERIFYWRITE != 0 ? 1 : 0;
    return settings;
}

OperationOptions StubWriteOptions(const CSelfExeSettings& s) {
    OperationOptions options;
    options.PlaySound = s.PLAYSOUND != 0;
    // A write reads no drive sector by sector.
    options.ReadBadSectors = false;
    options.RetryCount = 1;
    options.FloppyFormatDisk = s.FLOPPYFORMATDISK != 0;
    options.FloppyRecreateBad = s.FLOPPYRECREATEBAD != 0;
    options.FloppyVerifyWrite = s.FLOPPYVERIFYWRITE != 0;
    return options;
}

bool RunStubWriteStep(UserInterface& ui, CImageFile& image, const CStubDriveList& drives,
                      const RunOperation& run) {
    const CSelfExeSettings& s = image.Settings();
    // How much of the image is written follows from the image alone (the
    // settings give no IgnoreUnusedSpaceWriteDisk): one that holds only the used
    // sectors of its disk is written as it is, one of the whole disk whole.
    const CSettings settings = StubWriteSettings(s);
    const OperationOptions options = StubWriteOptions(s);
    const auto runWithStubOptions = [&](Operation& operation, const OperationOptions&) {
        return run(operation, options);
    };
    std::string written;
    const DriveSource chosen = [&]() -> std::optional<CDiskDrive> {
        CDiskDrive drive(drives.System());
        if (!drives.SelectedDrive(drive)) {
            ui.ShowMessage(UiTextNumber(kMsgNoDrive), MessageIcon::None);
            return std::nullopt;
        }
        written = drive.Name();
        return drive;
    };
    WriteDiskRequest request;
    request.path = image.FileName();
    request.kind = static_cast<ImageKind>(image.Kind());
    request.confirmOverwrite = s.CONFIRMOVERWRITE != 0;
    WriteDiskTask task(TaskFrontEnd{ui, settings, runWithStubOptions});
    if (task.Run(request, chosen) != TaskOutcome::Completed) {
        return false;
    }
    if (s.INFORMSUCCESS != 0) {
        ui.ShowMessage(UiTextNumber(kMsgCreated, written), MessageIcon::Information);
    }
    return true;
}
