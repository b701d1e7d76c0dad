// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// A desktop key file (mimeapps.list, a desktop entry) kept line by line, so
// that changing one key leaves every other line, comment and group as it was.
class CKeyFile {
public:
    // An unreadable or missing file reads as empty.
    static CKeyFile Load(const std::string& path);
    static CKeyFile Parse(const std::string& text);

    std::optional<std::string> Value(const std::string& group, const std::string& key) const;
    // Sets the key, adding the group at the end when it is missing.
    void SetValue(const std::string& group, const std::string& key, const std::string& value);
    void RemoveKey(const std::string& group, const std::string& key);
    std::string Text() const;

private:
    // The line range [begin, end) of a group's keys; begin == npos when absent.
    std::pair<std::size_t, std::size_t> GroupLines(const std::string& group) const;
    std::optional<std::size_t> KeyLine(const std::string& group, const std::string& key) const;

    std::vector<std::string> m_lines;
};

// The entries of a ";"-separated list value, without empty ones.
std::vector<std::string> SplitList(const std::string& value);
std::string JoinList(const std::vector<std::string>& items);
