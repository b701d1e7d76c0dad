// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/executionlevel.h"

#include "core/image/stublayout.h"

// The record the main program finds and rewrites in its copy of the stub. It is
// read through a volatile object so that the compiler keeps its bytes in the
// file as they are and reads them at run time.
[[gnu::used]] const volatile StubExecutionLevelRecord g_executionLevel = MakeStubExecutionLevelRecord();

std::string StubExecutionLevel() {
    return ExecutionLevelOf(g_executionLevel);
}
