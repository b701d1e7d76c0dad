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
        // The new file is written under a temporary name until it is whole: an
        // unfinished one goes with the image object, and a file it would have
        // replaced stays as it was.
        TellUser(ui, image.Error().Text);
        return false;
    }
    return true;
}
