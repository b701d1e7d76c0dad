// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/pathhandin.h"

#include "dravelon/cli/commandline.h"

#include <algorithm>
#include <cctype>

bool IsSettingsFilePath(const std::string& path) {
    // Only the text from the last "." on is looked at, so "x.ssf.bak" is no settings file
    // (".BAK"), while "a.SsfX" is one.
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string tail = path.substr(dot);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return tail.find(".SSF") != std::string::npos;
}

bool IsHandedOverPath(const std::optional<std::string>& text) {
    // A missing or empty text is never a path. Anything else is a path unless IsSwitchArgument
    // calls it a switch.
    return text.has_value() && !text->empty() && !IsSwitchArgument(*text);
}
