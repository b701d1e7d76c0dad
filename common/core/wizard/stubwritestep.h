// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operationcode.h"
#include "core/ops/operationoptions.h"

#include <functional>

class CImageFile;
class CStubDriveList;
class CSelfExeSettings;
class CSettings;
class Operation;
class UserInterface;

// Runs one operation to its end and gives its result. Each front end supplies
// its own: the terminal waits in OperationRunner::Run, the window shows its
// progress dialog.
using RunOperation = std::function<OperationResult(Operation&, const OperationOptions&)>;

// The write step of the main page: writes the stub's image to a copy of the
// drive chosen in `drives` (saying so when there is none) after the checks and questions the settings ask for
// (too small a drive, another drive type, another sector count, the overwrite question), runs the write
// through `run`, and tells of the success when the settings want it. True when the image was written; false
// after a refusal, a No, a failure (each already shown) or a cancelled write.
bool RunStubWriteStep(UserInterface& ui, CImageFile& image, const CStubDriveList& drives,
                      const RunOperation& run);

// The main program's settings that its write preparation reads, as the wizard
// settings give them.
CSettings StubWriteSettings(const CSelfExeSettings& settings);
// The options of the stub's write operation.
OperationOptions StubWriteOptions(const CSelfExeSettings& settings);
