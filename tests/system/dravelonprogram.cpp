// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelonprogram.h"

#include "loopdevice.h"

#include <filesystem>
#include <fstream>

// XDG_CONFIG_HOME points the program at this folder, so the settings written below never touch the
// user's own.
DravelonProgram::DravelonProgram(std::string configHome) : m_configHome(std::move(configHome)) {}

std::string DravelonProgram::Path() {
    return DRAVELON_PROGRAM;
}

std::vector<std::string> DravelonProgram::Environment() const {
    return {"XDG_CONFIG_HOME=" + m_configHome};
}

// Rewrites the whole file each call, so keys from an earlier call are gone unless given again.
// PlaySound is entered before the caller's values, so an "Application/PlaySound" key replaces the
// 0.
void DravelonProgram::Settings(const std::map<std::string, std::string>& values) const {
    const std::string folder = m_configHome + "/Kelvane Software";
    std::filesystem::create_directories(folder);
    std::map<std::string, std::map<std::string, std::string>> groups;
    groups["Application"]["PlaySound"] = "0";
    for (const auto& [key, value] : values) {
        // A key without a slash gets npos here; substr(0, npos) is the whole key and npos + 1
        // wraps to 0, so "Foo" becomes group "Foo", name "Foo".
        const std::size_t slash = key.find('/');
        groups[key.substr(0, slash)][key.substr(slash + 1)] = value;
    }
    // The settings store's INI form: one section, keys with backslashes, blanks
    // in group names written as %20.
    std::ofstream ini(folder + "/Dravelon.ini", std::ios::trunc);
    ini << "[Settings]\n";
    // Groups come out in sorted order; {"Disk Access/VerifyWriteDisk", "0"} is written as
    // Disk%20Access\VerifyWriteDisk=0.
    for (const auto& [group, entries] : groups) {
        std::string escaped;
        for (char c : group) {
            escaped += c == ' ' ? std::string("%20") : std::string(1, c);
        }
        for (const auto& [name, value] : entries) {
            ini << escaped << "\\" << name << "=" << value << "\n";
        }
    }
}

int DravelonProgram::Run(const std::string& arguments, std::string& output,
                         const std::string& wrapper) const {
    // `arguments` is not quoted, so the shell splits it into words. Standard input from /dev/null
    // leaves nothing for the program to read as an answer.
    const std::string command = "XDG_CONFIG_HOME='" + m_configHome + "' " + wrapper + " '" + Path() + "' " +
                                arguments + " </dev/null";
    return RunCommand(command, &output);
}
