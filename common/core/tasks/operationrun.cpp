// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/operationrun.h"

#include "core/ops/operationrunner.h"

// Captures ui by reference, so ui must outlive the callable; each call makes a new
// OperationRunner.
OperationRun RunAndWait(UserInterface& ui) {
    return [&ui](Operation& operation, const OperationOptions& options) {
        OperationRunner runner(operation, ui, options);
        return runner.Run();
    };
}
