// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/stubwritestep.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "core/ops/preparation.h"
#include "core/ops/writediskoperation.h"
#include "core/settings/settings.h"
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
    CDiskDrive drive(drives.System());
    if (!drives.SelectedDrive(drive)) {
        ui.ShowMessage(UiTextNumber(kMsgNoDrive), MessageIcon::None);
        return false;
    }
    // An image that holds only the used sectors of its disk is written as it
    // is; one of the whole disk is written whole.
    DriveInfo& source = image.Info();
    source.IgnoreUnusedSpace = static_cast<std::uint64_t>(source.BYTESPERSEC) * source.SECTORSUSED >=
                                       image.FileInfo().UncompressedSize
                                   ? 1
                                   : 0;
    if (!PrepareWriteDisk(ui, StubWriteSettings(s), image, drive, s.CONFIRMOVERWRITE != 0)) {
        return false;
    }
    WriteDiskOperation operation(image, drive);
    if (run(operation, StubWriteOptions(s)) != OperationResult::Completed) {
        return false;
    }
    if (s.INFORMSUCCESS != 0) {
        ui.ShowMessage(UiTextNumber(kMsgCreated, drive.Name()), MessageIcon::Information);
    }
    return true;
}
