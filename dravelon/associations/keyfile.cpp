// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/associations/keyfile.h"

#include <fstream>
#include <sstream>

namespace {

// Marks "not found" both for std::string searches and for an absent group in GroupLines, so the
// two can be compared directly.
constexpr std::size_t kNone = std::string::npos;

// Strips spaces and tabs at both ends, so "  a b\t" gives "a b"; an empty or all-blank line gives
// an empty string, and once a first non-blank exists the last one cannot be npos.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == kNone) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A group header is any trimmed line framed by '[' and ']', so even "[]" counts and ends the group
// before it.
bool IsGroupLine(const std::string& line) {
    const std::string t = Trimmed(line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

} // namespace

// Binary mode keeps each "\r\n" intact so that Parse, not the stream, decides what to drop.
CKeyFile CKeyFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

// Splits on '\n' and drops one trailing '\r' per line; a final line without a newline is kept, and
// a final newline adds no empty line, so Text() gives back LF-ended text with a closing newline.
CKeyFile CKeyFile::Parse(const std::string& text) {
    CKeyFile file;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        file.m_lines.push_back(line);
    }
    return file;
}

// Only the first header of that name counts; a later duplicate group is never seen. Blank and
// comment lines stay in the range, e.g. lines "[A]", "x=1", "", "[B]" give {1, 3} for "A".
std::pair<std::size_t, std::size_t> CKeyFile::GroupLines(const std::string& group) const {
    const std::string header = "[" + group + "]";
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (Trimmed(m_lines[i]) == header) {
            std::size_t end = i + 1;
            while (end < m_lines.size() && !IsGroupLine(m_lines[end])) {
                ++end;
            }
            return {i + 1, end};
        }
    }
    return {kNone, kNone};
}

// The first line of the range with an '=' whose trimmed left side equals `key` exactly (case
// matters); lines without '=' are skipped.
std::optional<std::size_t> CKeyFile::KeyLine(const std::string& group, const std::string& key) const {
    const auto [begin, end] = GroupLines(group);
    if (begin == kNone) {
        return std::nullopt;
    }
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t equals = m_lines[i].find('=');
        if (equals != kNone && Trimmed(m_lines[i].substr(0, equals)) == key) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> CKeyFile::Value(const std::string& group, const std::string& key) const {
    const std::optional<std::size_t> line = KeyLine(group, key);
    if (!line) {
        return std::nullopt;
    }
    // Everything after the first '=' is the value, so "a = b=c" reads as "b=c".
    return Trimmed(m_lines[*line].substr(m_lines[*line].find('=') + 1));
}

// An existing key's whole line is replaced by "key=value" with no spaces, dropping the line's old
// spacing.
void CKeyFile::SetValue(const std::string& group, const std::string& key, const std::string& value) {
    const std::string line = key + "=" + value;
    if (const std::optional<std::size_t> at = KeyLine(group, key)) {
        m_lines[*at] = line;
        return;
    }
    auto [begin, end] = GroupLines(group);
    if (begin == kNone) {
        if (!m_lines.empty() && !Trimmed(m_lines.back()).empty()) {
            m_lines.emplace_back();
        }
        m_lines.push_back("[" + group + "]");
        m_lines.push_back(line);
        return;
    }
    // After the group's last key, before the blank lines that part it from the next.
    while (end > begin && Trimmed(m_lines[end - 1]).empty()) {
        --end;
    }
    // For "[A]", "x=1", "", "[B]", setting "y" in "A" starts with end 3, steps back over the blank
    // line to 2, and gives "[A]", "x=1", "y=2", "", "[B]"; a group holding only blank lines gets
    // the key right after its header.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(end), line);
}

// Only the first matching line goes; a missing group or key changes nothing.
void CKeyFile::RemoveKey(const std::string& group, const std::string& key) {
    if (const std::optional<std::size_t> at = KeyLine(group, key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*at));
    }
}

std::string CKeyFile::Text() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Empty and all-blank entries are dropped and the rest trimmed, so "a; ;b;" gives {"a", "b"}.
std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    std::istringstream in(value);
    for (std::string item; std::getline(in, item, ';');) {
        if (!Trimmed(item).empty()) {
            items.push_back(Trimmed(item));
        }
    }
    return items;
}

// Each item is followed by ';', so {"a", "b"} gives "a;b;" and an empty list gives "", both read
// back alike by SplitList.
std::string JoinList(const std::vector<std::string>& items) {
    std::string value;
    for (const std::string& item : items) {
        value += item + ";";
    }
    return value;
}
