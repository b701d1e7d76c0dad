// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QMenuBar;
class QWidget;

// The main window's menu bar ("&File", "&Edit", "&Skerrow", "&Disk", "&Help")
// with every command and its key. Each entry is an action named after its
// command number ("c32779"); `run` is called with the number. The help command
// without an entry (57670) is an action on `window` under F1.
struct MainMenuCommand {
    int id;
    const char* popup;
    const char* text; // with "&" for the underlined letter
    const char* key;  // "Ctrl+T", or empty
    bool separatorAfter;
};

inline constexpr int kCommandExit = 57665;
inline constexpr int kCommandHelp = 57670;
inline constexpr int kCommandImportPlinthor = 32789;
inline constexpr int kCommandCheckForUpdates = 32785;

QMenuBar* CreateMainMenu(QWidget* window, const std::function<void(int id)>& run);
