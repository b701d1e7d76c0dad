// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the stub program in tests: a small ELF executable that carries
// the execution level record as the real stub does and prints the level it reads
// from its own memory.
#include "core/image/stublayout.h"

#include <cstdio>

[[gnu::used]] const volatile StubExecutionLevelRecord g_executionLevel = MakeStubExecutionLevelRecord();

int main() {
    std::printf("%s\n", ExecutionLevelOf(g_executionLevel).c_str());
    return 0;
}
