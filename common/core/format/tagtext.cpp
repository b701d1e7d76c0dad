// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/format/tagtext.h"

void ReplaceTag(std::string& text, std::string_view tag, std::string_view value) {
    // An empty tag would match at every position, and with an empty value the loop would never
    // move forward, so it returns early and leaves the text unchanged.
    if (tag.empty()) {
        return;
    }
    std::size_t position = 0;
    while ((position = text.find(tag, position)) != std::string::npos) {
        text.replace(position, tag.size(), value);
        // Searching on from the end of the inserted value keeps a value that contains the tag from
        // being replaced again: tag "#A#" with value "x#A#" in "#A#" gives "x#A#".
        position += value.size();
    }
}

std::string ExpandTags(std::string_view text, const TagValues& values) {
    std::string result(text);
    for (const auto& [tag, value] : values) {
        ReplaceTag(result, tag, value);
    }
    return result;
}
