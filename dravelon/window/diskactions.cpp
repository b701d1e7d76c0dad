// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/diskactions.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "core/ops/operationoptions.h"
#include "core/ops/preparation.h"
#include "core/ops/readdiskoperation.h"
#include "core/ops/writediskoperation.h"
#include "core/settings/settings.h"

#include <utility>

CDiskActions::CDiskActions(UserInterface& ui, const CSettings& settings, RunOperation run)
    : m_ui(ui), m_settings(settings), m_run(std::move(run)) {}

std::optional<OperationResult> CDiskActions::ReadDisk(CDiskDrive& drive, const std::string& path,
                                                      const std::string& description, CImageFile& image,
                                                      const ChooseSettingsFile& chooseSettingsFile) {
    ReadDiskRequest request;
    request.path = path;
    request.description = description;
    request.askBeforeReplacing = true;
    if (!PrepareReadDisk(m_ui, m_settings, request, drive, image)) {
        return std::nullopt;
    }
    if (image.Kind() == kImageSelfExtracting) {
        const std::optional<std::string> settingsFile = chooseSettingsFile();
        if (!settingsFile || !LoadWizardSettings(m_ui, image, *settingsFile)) {
            return std::nullopt;
        }
    }
    ReadDiskOperation operation(drive, image);
    const OperationResult result = m_run(operation, OptionsFromSettings(m_settings));
    if (result != OperationResult::Completed) {
        if (operation.ImageCreated()) {
            DeleteUnfinishedImage(m_ui, image);
        }
    } else if (!image.BadSectors().empty()) {
        m_ui.ShowMessage(BadSectorsReport(image), MessageIcon::Warning);
    }
    return result;
}

std::optional<OperationResult> CDiskActions::WriteDisk(const std::string& path, CDiskDrive& drive,
                                                       CImageFile& image) {
    // The image is read again here: the file may have changed since the window
    // showed its facts.
    if (!ReadImageToWrite(m_ui, m_settings, path, image) ||
        !PrepareWriteDisk(m_ui, m_settings, image, drive, true)) {
        return std::nullopt;
    }
    WriteDiskOperation operation(image, drive);
    return m_run(operation, OptionsFromSettings(m_settings));
}
