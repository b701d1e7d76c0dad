// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

// The program under test, run with a settings folder of its own (never the
// user's). Settings are given by key below "Settings", as in
// {"Disk Access/ReadBadSectors", "0"}; sounds are always off.
class DravelonProgram {
public:
    // `configHome` becomes the program's XDG_CONFIG_HOME.
    explicit DravelonProgram(std::string configHome);

    // Writes the settings file anew with these values.
    void Settings(const std::map<std::string, std::string>& values = {}) const;

    // Runs the program with `arguments` (shell words) without a terminal; its
    // exit code (-1 when it did not end normally), and in `output` what it
    // wrote to standard output and standard error. A `wrapper` (shell words)
    // starts it: "setpriv ...", "unshare ...".
    int Run(const std::string& arguments, std::string& output, const std::string& wrapper = {}) const;

    // The environment entries it runs with.
    std::vector<std::string> Environment() const;

    static std::string Path();

private:
    std::string m_configHome;
};
