// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/legacyimporttask.h"

#include "core/image/imagefile.h"
#include "core/legacy/legacyimage.h"
#include "core/settings/settings.h"
#include "core/tasks/tasksteps.h"

bool RunLegacyImport(UserInterface& ui, const CSettings& settings, const LegacyImportDialogs& dialogs) {
    const std::optional<std::string> source = dialogs.chooseSource();
    if (!source) {
        return false;
    }
    CLegacyImage legacy;
    if (legacy.Load(*source) != 0) {
        TellUser(ui, legacy.Error().Text);
        return false;
    }
    const std::optional<std::string> target = dialogs.chooseTarget();
    if (!target) {
        return false;
    }
    CImageFile image;
    image.SetFileName(*target);
    image.SetCompressionMethod(static_cast<std::int32_t>(settings.CompressionMethod));
    if (image.Kind() == kImageSelfExtracting) {
        const std::optional<std::string> settings = dialogs.chooseSettingsFile();
        if (!settings || !LoadWizardSettings(ui, image, *settings)) {
            return false;
        }
    }
    if (legacy.WriteTo(image) != 0) {
        TellUser(ui, image.Error().Text);
        // Half an image would pass for a whole floppy later on.
        DeleteUnfinishedImage(ui, image);
        return false;
    }
    return true;
}
