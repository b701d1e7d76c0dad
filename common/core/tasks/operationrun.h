// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operation.h"
#include "core/ops/operationcode.h"
#include "core/ops/operationoptions.h"

#include <functional>

class UserInterface;

// How a front end runs the operation of a task. A task prepares its objects,
// asks its questions, then hands the operation and its options to this callable
// and takes the result it returns; the cleanup after it is the task's again.
// The callable runs on the front end's thread and returns once the operation
// has ended:
//   - the terminal passes RunAndWait, which waits in OperationRunner::Run;
//   - the progress dialog passes one that makes an OperationRunner, calls Start
//     with a wake-up posted to its event loop, calls ProcessEvents from there
//     until the runner has ended, and returns its Result;
//   - tests may run the worker directly on a context of their own.
using OperationRun = std::function<OperationResult(Operation& operation, const OperationOptions& options)>;

// Runs the operation with an OperationRunner on the calling thread, showing its
// progress, messages and questions through `ui`, and waits for its end.
OperationRun RunAndWait(UserInterface& ui);
