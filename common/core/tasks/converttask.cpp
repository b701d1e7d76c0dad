// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/converttask.h"

#include "core/frontend/uitext.h"
#include "core/ops/convertoperation.h"
#include "core/settings/settings.h"
#include "core/tasks/tasksteps.h"
#include "platform/filesystem.h"

TaskOutcome ConvertTask::Run(const ConvertRequest& request) {
    // Any refusal during preparation ends the task before the conversion starts.
    if (!Prepare(request)) {
        return TaskOutcome::Refused;
    }
    ConvertOperation operation(m_source, m_destination);
    return OutcomeOf(m_frontEnd.run(operation, OptionsFromSettings(m_frontEnd.settings)));
}

bool ConvertTask::Prepare(const ConvertRequest& request) {
    UserInterface& ui = m_frontEnd.ui;
    if (!ReadSourceImage(ui, request.source, m_source)) {
        return false;
    }
    // Writing the destination first empties it: were it the source under
    // another name, the source would be gone.
    if (request.destination == request.source || platform::SameFile(request.destination, request.source)) {
        TellUser(ui, UiText(Msg::SameInOutFile));
        return false;
    }
    // Asks before an existing destination is replaced only when the request says to.
    if (!CheckImageToCreate(ui, request.destination, request.askBeforeReplacing)) {
        return false;
    }
    m_destination.SetFileName(request.destination);
    m_destination.SetStubSource(request.stubProgram);
    // The compression method comes from the program's settings, not from the request.
    m_destination.SetCompressionMethod(static_cast<std::int32_t>(m_frontEnd.settings.CompressionMethod));
    // With no settings file, no wizard settings are loaded; with one, a failed load refuses the
    // task.
    return !request.settingsFile || LoadWizardSettings(ui, m_destination, *request.settingsFile);
}
