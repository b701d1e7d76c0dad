// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/erasetask.h"

#include "core/drive/diskdrive.h"
#include "core/frontend/uitext.h"
#include "core/ops/eraseoperation.h"
#include "core/settings/settings.h"
#include "core/tasks/tasksteps.h"

TaskOutcome EraseTask::Run(const EraseRequest& request, const DriveSource& source) {
    std::optional<CDiskDrive> drive = source();
    if (!drive || !Prepare(request, *drive)) {
        return TaskOutcome::Refused;
    }
    EraseOperation operation(*drive, request.secure);
    return OutcomeOf(m_frontEnd.run(operation, OptionsFromSettings(m_frontEnd.settings)));
}

bool EraseTask::Prepare(const EraseRequest& request, CDiskDrive& drive) {
    UserInterface& ui = m_frontEnd.ui;
    drive.SetProtect(m_frontEnd.settings.ProtectCDrive != 0);
    // The user chose the drive for this: the desktop's disk service may ask for
    // a password now, and the facts are those of the opened device.
    if (drive.Refresh(true) != 0) {
        TellUser(ui, drive.Error().Text);
        return false;
    }
    // An erase leaves no sector out.
    drive.Info().IgnoreUnusedSpace = 0;
    if (drive.Info().SECTORSTOTAL == 0) {
        TellUser(ui, UiText(Msg::NoSectors, drive.Name()));
        return false;
    }
    return !request.confirmOverwrite || ConfirmOverwrite(ui, m_frontEnd.settings, drive);
}
