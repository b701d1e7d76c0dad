// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/selfexesettings.h"

#include <functional>
#include <optional>
#include <string>

class UserInterface;

// Where the document asks for a settings file's path: the open and the save
// dialog. Each gives the chosen path, or nothing when the user cancelled.
struct SettingsFileDialogs {
    std::function<std::optional<std::string>()> open;
    std::function<std::optional<std::string>()> save;
};

// The main program's one wizard settings document: what the editor edits, New
// Set resets and Open Set, a dropped file, a path on the command line or one
// handed over by a second start load. Every failure is told through the user
// interface before its code is returned.
class CSelfExeDocument {
public:
    CSelfExeDocument(UserInterface& ui, SettingsFileDialogs dialogs);

    CSelfExeSettings& Settings() { return m_settings; }
    const CSelfExeSettings& Settings() const { return m_settings; }

    // The dialogs it asks with (Preview Set chooses its file with the same).
    const SettingsFileDialogs& Dialogs() const { return m_dialogs; }

    // Every setting back to its default, the path emptied.
    void Reset() { m_settings.Reset(); }

    // Reads a settings file into the document: with `askForPath` the open
    // dialog asks for it (-1 when cancelled), otherwise `path` is read. A file
    // that cannot be read whole leaves the document as it was. 0, or the
    // settings record's negative code.
    int ReadSettingsFile(bool askForPath, bool checkPictures, const std::string& path = {});

    // Writes the document to its path; with an empty path the save dialog asks
    // for one first: -1 cancelled, -2 the chosen file is read-only, -3 the user
    // would not replace it. Then 0, or the record's negative write code.
    int WriteSettingsFile();

    // The save dialog's checks on a chosen path: 0, or -2 (read-only, told) or
    // -3 (replacement refused).
    int CheckSavePath(const std::string& path);

private:
    UserInterface& m_ui;
    SettingsFileDialogs m_dialogs;
    CSelfExeSettings m_settings;
};
