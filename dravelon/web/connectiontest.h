// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Whether the machine is connected to a network beyond itself. The windows that
// need the maker's server refuse to open without it, and the weekly update
// check does not start.
bool InternetConnected();

// Replaces the test with `test` (tests decide the answer); an empty function
// restores the system's.
void SetConnectionTest(std::function<bool()> test);
