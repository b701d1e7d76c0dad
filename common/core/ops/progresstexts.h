// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/progressdisplay.h"
#include "core/ops/operationcode.h"

#include <cstdint>
#include <string>

class ProgressCounter;

// The status line an event sets for an operation, naming `name` (a drive's name
// or a file's path); empty when the event leaves the status line as it is
// (writing a disk and the secure erase name their phase only with BlockDone).
std::string StatusText(OperationCode code, const std::string& name, ProgressEvent event, std::uint32_t phase);

// Fills the caption, percentage, sizes, speed and times of `display` from the
// counter's figures at tick `now`.
void SetFigures(ProgressDisplay& display, const ProgressCounter& counter, std::uint32_t now);
