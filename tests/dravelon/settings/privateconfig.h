// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The settings tests never touch the user's own configuration: before anything
// runs, XDG_CONFIG_HOME points at a private temporary folder, removed at the end.
const std::string& PrivateConfigHome();
// Where the store's file lies in it.
std::string StoreFile();
// Empties the store through Qt itself.
void ClearStore();
