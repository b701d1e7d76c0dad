// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/checktask.h"

#include "core/ops/checkoperation.h"
#include "core/tasks/tasksteps.h"

TaskOutcome CheckTask::Run(const std::string& path) {
    // When the image cannot be read, the task ends as Refused before any operation runs.
    if (!ReadSourceImage(m_frontEnd.ui, path, m_image)) {
        return TaskOutcome::Refused;
    }
    CheckOperation operation(m_image);
    const TaskOutcome outcome =
        OutcomeOf(m_frontEnd.run(operation, OptionsFromSettings(m_frontEnd.settings)));
    // m_intact changes only when a check completes; any other outcome leaves an earlier result in
    // place.
    if (outcome == TaskOutcome::Completed) {
        m_intact = operation.Intact();
    }
    return outcome;
}
