// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

class UserInterface;

// "Preview Set": the wizard of a chosen settings file shown as a recipient
// will see it. A self-extracting file without image data is written into a
// private folder of the temporary directory under a name nobody can guess, run
// as a process of its own (its last page cannot write: there is nothing to
// write), and removed with its folder once that process has ended. The main
// window hides meanwhile.
class CSelfExePreview {
public:
    struct Hooks {
        // The open dialog for settings files; nothing when cancelled.
        std::function<std::optional<std::string>()> chooseFile;
        // The program that carries the stub (this program).
        std::string stubSource;
        // The temporary directory; empty for the system's.
        std::string tempDir;
        // Hide and show the main window around the preview's run.
        std::function<void()> hideWindow;
        std::function<void()> showWindow;
        // Runs the preview file and waits until it ends; false when it could not
        // be started.
        std::function<bool(const std::string& program)> runAndWait;
    };

    CSelfExePreview(UserInterface& ui, Hooks hooks) : m_ui(ui), m_hooks(std::move(hooks)) {}

    // 0 after the preview ran; a negative number after a cancelled dialog or a
    // failure (told to the user).
    int Run();

    // The preview file's path while it exists (tests look at it); empty
    // otherwise.
    const std::string& FilePath() const { return m_filePath; }

private:
    UserInterface& m_ui;
    Hooks m_hooks;
    std::string m_filePath;
};
