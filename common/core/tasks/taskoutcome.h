// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operationcode.h"

// How a task ended, for the front end to act on (the command line turns it into
// its exit code). Whatever the outcome, the user has already been told what
// there was to tell.
enum class TaskOutcome {
    Completed, // the operation ran to its end
    Cancelled, // the user cancelled it while it ran
    Failed,    // it started and failed
    // It never started: a check refused, the user answered No, or a step before
    // the start failed. Nothing was created or changed.
    Refused,
};

inline TaskOutcome OutcomeOf(OperationResult result) {
    switch (result) {
    case OperationResult::Completed:
        return TaskOutcome::Completed;
    case OperationResult::Cancelled:
        return TaskOutcome::Cancelled;
    case OperationResult::Failed:
        break;
    }
    return TaskOutcome::Failed;
}
