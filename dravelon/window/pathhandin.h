// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// Whether a path handed to the window names a wizard settings file: the part
// of it from its last "." on, in capitals, contains ".SSF". A path without any
// "." is no settings file.
bool IsSettingsFilePath(const std::string& path);

// Whether a text handed over by a second start is a path for the window: a
// missing text and a command-line switch are not.
bool IsHandedOverPath(const std::optional<std::string>& text);
