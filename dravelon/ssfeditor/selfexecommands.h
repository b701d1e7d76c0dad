// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ssfeditor/selfexedocument.h"
#include "dravelon/ssfeditor/selfexepreview.h"

#include <functional>
#include <string>

class QWidget;
class UserInterface;

// The Skerrow menu's commands on the program's settings document, and the
// loader for a settings file handed to the window. The editor is modal and
// owned by `window`.
class CSelfExeCommands {
public:
    // `dialogs` replaces the file dialogs where set (tests).
    CSelfExeCommands(QWidget* window, UserInterface& ui, SettingsFileDialogs dialogs = {});

    CSelfExeDocument& Document() { return m_document; }

    // New Set: the defaults, the editor, and unless cancelled the save.
    void NewSet();
    // Open Set: a file chosen and read, the editor, and unless cancelled the
    // save to the same file. A file that cannot be read leaves the document.
    void OpenSet();
    // Preview Set: the wizard of a chosen settings file run as its own process
    // while the window waits hidden.
    void PreviewSet();
    // A settings file dropped on the window, named on the command line or
    // handed over by a second start: read without dialog and without checking
    // its pictures, edited, and saved when the editor ended with OK.
    void EditFile(const std::string& path);

    // Runs the editor on the document: true after OK.
    bool RunEditor();

private:
    CSelfExePreview::Hooks DefaultPreviewHooks();

    QWidget* m_window;
    UserInterface& m_ui;
    CSelfExeDocument m_document;
};

// The program's open and save dialogs for settings files, owned by `window`.
SettingsFileDialogs SettingsFileDialogsFor(QWidget* window);
