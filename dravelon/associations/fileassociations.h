// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/associations/filetypes.h"

#include <string>
#include <vector>

// The program as the opener of its file types for the current user, in the
// desktop's own terms: a MIME type package for each type in the user's data
// folder, the program's desktop entry (with its types and, where wanted, the
// "Check Integrity of Image" action), and the user's defaults in mimeapps.list.
// System folders and other programs' entries are never touched; the default a
// type had before it was taken over is kept and given back when it is undone.
//
// Failures do not stop the other steps; the paths that could not be written
// are collected in Failures() for the caller to show.
class CFileAssociations {
public:
    // `dataHome` and `configHome` are the user's XDG data and config folders;
    // `executable` the program's path as it is started.
    CFileAssociations(std::string dataHome, std::string configHome, std::string executable);

    // The user's default for the type is this program's desktop entry, and that
    // entry starts the program at its current path.
    bool IsAssociated(const FileType& type) const;
    void SetAssociation(const FileType& type, bool on);
    // The "Check Integrity of Image" action for the type (.ifu and .ifc).
    void SetVerb(const FileType& type, bool on);
    bool HasVerb(const FileType& type) const;
    // Refreshes the desktop's caches with its tools, where they are installed.
    void NotifyShell() const;

    const std::vector<std::string>& Failures() const { return m_failures; }

    std::string DesktopEntryPath() const;
    std::string MimeAppsPath() const;
    std::string MimePackagePath(const FileType& type) const;

    static constexpr const char* kDesktopId = "dravelon.desktop";

private:
    struct EntryState {
        std::vector<std::string> mimeTypes;
        std::vector<std::string> verbs; // ProgIDs with the action
    };
    EntryState ReadEntry() const;
    void WriteEntry(const EntryState& state);
    std::string PreviousDefaultsPath() const;
    bool WriteText(const std::string& path, const std::string& text);
    void Remove(const std::string& path);

    std::string m_dataHome;
    std::string m_configHome;
    std::string m_executable;
    std::vector<std::string> m_failures;
};
