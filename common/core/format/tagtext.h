// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Texts with #TAGS# that users and wizard authors write, filled with the values
// of a drive or an image.

// Replaces every occurrence of `tag` in `text`, left to right, without
// rescanning what was put in.
void ReplaceTag(std::string& text, std::string_view tag, std::string_view value);

// Tags and their values, in the order they are replaced.
using TagValues = std::vector<std::pair<std::string_view, std::string>>;

// Replaces the tags one after the other, in the order given: a value that holds
// a later tag is expanded by that later step; nothing else is rescanned. Tags
// not in the list stay as they are.
std::string ExpandTags(std::string_view text, const TagValues& values);
