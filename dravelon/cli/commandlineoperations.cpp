// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/commandlineoperations.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "core/ops/checkoperation.h"
#include "core/ops/convertoperation.h"
#include "core/ops/eraseoperation.h"
#include "core/ops/operationrunner.h"
#include "core/ops/preparation.h"
#include "core/ops/readdiskoperation.h"
#include "core/ops/writediskoperation.h"
#include "core/settings/settings.h"
#include "dravelon/cli/climessages.h"
#include "dravelon/cli/drivecatalog.h"

namespace {

bool Completed(OperationResult result) {
    return result == OperationResult::Completed;
}

} // namespace

CommandLineOperations::CommandLineOperations(UserInterface& ui, DriveCatalog& drives,
                                             const CSettings& settings)
    : m_ui(ui), m_drives(drives), m_settings(settings) {}

bool CommandLineOperations::FindDrive(const DriveArgument& argument, CDiskDrive& drive) {
    if (!m_drives.FindDrive(argument, drive)) {
        m_ui.ShowMessage(UiTextNumber(kMsgDriveNotFound, argument.text), MessageIcon::None);
        return false;
    }
    return true;
}

bool CommandLineOperations::ConvertImage(const std::string& input, const std::string& output,
                                         const std::optional<std::string>& settingsFile) {
    CImageFile source, destination;
    if (!PrepareConvert(m_ui, m_settings, input, output, settingsFile, source, destination)) {
        return false;
    }
    ConvertOperation operation(source, destination);
    OperationRunner runner(operation, m_ui, OptionsFromSettings(m_settings));
    const OperationResult result = runner.Run();
    if (!Completed(result) && operation.ImageCreated()) {
        DeleteUnfinishedImage(m_ui, destination);
    }
    return Completed(result);
}

bool CommandLineOperations::ReadDisk(const DriveArgument& argument, const std::string& output,
                                     const std::string& description,
                                     const std::optional<std::string>& settingsFile) {
    CImageFile image;
    if (settingsFile && !LoadWizardSettings(m_ui, image, *settingsFile)) {
        return false;
    }
    CDiskDrive drive(m_drives.System());
    if (!FindDrive(argument, drive)) {
        return false;
    }
    ReadDiskRequest request;
    request.path = output;
    request.description = description;
    request.askBeforeReplacing = false;
    request.wholeDisc = drive.Info().IsCdDvd();
    if (!PrepareReadDisk(m_ui, m_settings, request, drive, image)) {
        return false;
    }
    ReadDiskOperation operation(drive, image);
    OperationRunner runner(operation, m_ui, OptionsFromSettings(m_settings));
    const OperationResult result = runner.Run();
    if (!Completed(result)) {
        if (operation.ImageCreated()) {
            DeleteUnfinishedImage(m_ui, image);
        }
        return false;
    }
    if (!image.BadSectors().empty()) {
        m_ui.ShowMessage(BadSectorsReport(image), MessageIcon::Warning);
    }
    return true;
}

bool CommandLineOperations::WriteDisk(const std::string& input, const DriveArgument& argument) {
    CImageFile image;
    if (!ReadImageToWrite(m_ui, m_settings, input, image)) {
        return false;
    }
    CDiskDrive drive(m_drives.System());
    if (!FindDrive(argument, drive) || !PrepareWriteDisk(m_ui, m_settings, image, drive, false)) {
        return false;
    }
    WriteDiskOperation operation(image, drive);
    OperationRunner runner(operation, m_ui, OptionsFromSettings(m_settings));
    return Completed(runner.Run());
}

bool CommandLineOperations::CheckImage(const std::string& input) {
    CImageFile image;
    if (!ReadSourceImage(m_ui, input, image)) {
        return false;
    }
    CheckOperation operation(image);
    OperationRunner runner(operation, m_ui, OptionsFromSettings(m_settings));
    return Completed(runner.Run());
}

bool CommandLineOperations::ChangeDescription(const std::string& input, const std::string& description) {
    // The rewrite takes a moment and is not interrupted once begun; a Ctrl-C
    // that came before it means the user does not want it.
    if (m_ui.CancelPending()) {
        return false;
    }
    return ChangeImageDescription(m_ui, input, description);
}

bool CommandLineOperations::EraseDisk(const DriveArgument& argument) {
    CDiskDrive drive(m_drives.System());
    if (!FindDrive(argument, drive)) {
        return false;
    }
    if (!PrepareErase(m_ui, m_settings, drive, false)) {
        return false;
    }
    EraseOperation operation(drive, false);
    OperationRunner runner(operation, m_ui, OptionsFromSettings(m_settings));
    return Completed(runner.Run());
}
