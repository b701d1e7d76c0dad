// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/drivelistitems.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class CDiskActions;
class CSelfExeCommands;
class CSettings;
class QWidget;
class UserInterface;

namespace platform {
class DeviceSystem;
}

// The main window's menu commands: each opens its dialog or tells its message.
// Commands whose feature this version lacks say so plainly.
class CMenuCommands {
public:
    struct Window {
        QWidget* widget;
        UserInterface& ui;
        CSettings& settings;
        platform::DeviceSystem& system;
        CDiskActions& actions;
        const DriveLists& lists;
        // Called after the settings dialog ended with OK and the settings were stored.
        std::function<void()> settingsChanged;
        // Asks for a wizard settings file for a self-extracting image; none when cancelled.
        std::function<std::optional<std::string>()> chooseSettingsFile;
        // The Skerrow menu's settings document and its editor.
        CSelfExeCommands* selfExe = nullptr;
    };

    explicit CMenuCommands(Window window) : m_window(std::move(window)) {}

    // Runs command `id`; `name` is its menu text without marks.
    void Run(int id);

    // Where the documentation and the separate program are looked for: beside
    // the executable, then in the installed data folder.
    static std::string DocumentationPath(const std::string& executable);
    static std::string SeparateProgramPath(const std::string& executable);

private:
    void Convert();
    void CheckIntegrity();
    void ChangeDescription();
    void StartSeparateProgram();
    void Settings();
    void EraseDiskSurface();
    void CreateIso();
    void OpenDocumentation();
    void About();

    Window m_window;
};
