// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

class CInstanceChecker;
class UserInterface;
struct ElevationFacts;

// Restarts the stub with the administrator's rights when its execution level
// asks for them, and waits for that copy to end. Returns the exit code the stub
// ends with now (that copy's, or 0 when rights it requires were refused), or
// nothing when it goes on as it is: no rights wanted, already there, refused
// where they were only wished for, or impossible to ask for (said through `ui`).
// While the copy runs, this process keeps the instance published: a further
// start ends quietly.
std::optional<int> ElevateIfWanted(const ElevationFacts& facts, CInstanceChecker& checker, UserInterface& ui);
