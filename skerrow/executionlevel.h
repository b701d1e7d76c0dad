// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The execution level the file this stub was started from asks for:
// "asInvoker", "highestAvailable" or "requireAdministrator". The main program
// writes it into its copy of the stub when it builds a self-extracting image
// file.
std::string StubExecutionLevel();
