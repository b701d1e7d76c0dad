// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexecommands.h"

#include "dravelon/ssfeditor/selfexesettingsdlg.h"
#include "platform/environment.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QWidget>

namespace {

// Runs the dialog modally and gives the first selected file, or nothing when the dialog was
// cancelled or returned no file.
std::optional<std::string> Chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

// Starts `program` on its own (no arguments, nothing inherited but the
// environment) and waits for its end while the event loop keeps running.
bool RunAndWait(const std::string& program) {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    // The connection exists before the start, so an end reported at any later time reaches the
    // loop.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start();
    // Waits with no time limit; false means the program could not be started and there is nothing
    // to wait for.
    if (!process.waitForStarted(-1)) {
        return false;
    }
    // A quit that arrives before exec does not end a later exec, so the loop is entered only while
    // the process still runs.
    if (process.state() != QProcess::NotRunning) {
        loop.exec();
    }
    // True once the program has started, whatever its exit code.
    return true;
}

} // namespace

// Each lambda captures the window pointer and builds a new dialog each time it is called, so no
// dialog outlives its call.
SettingsFileDialogs SettingsFileDialogsFor(QWidget* window) {
    SettingsFileDialogs dialogs;
    dialogs.open = [window]() -> std::optional<std::string> {
        QFileDialog dialog(window, QStringLiteral("Open Skerrow Settings File"));
        dialog.setObjectName(QStringLiteral("OpenSettingsFileDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilter(QStringLiteral("Skerrow Settings Files (*.ssf)"));
        dialog.setDefaultSuffix(QStringLiteral("ssf"));
        return Chosen(dialog);
    };
    dialogs.save = [window]() -> std::optional<std::string> {
        QFileDialog dialog(window, QStringLiteral("Save Skerrow Settings File"));
        dialog.setObjectName(QStringLiteral("SaveSettingsFileDialog"));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The document asks its own question before replacing a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setNameFilter(QStringLiteral("Skerrow Settings File (*.ssf)"));
        dialog.setDefaultSuffix(QStringLiteral("ssf"));
        return Chosen(dialog);
    };
    return dialogs;
}

// When either dialog is given, the pair is used as it is, and a missing one counts as cancelled:
// with only `open` set, every save gives -1. The program's own dialogs are made only when both are
// empty.
CSelfExeCommands::CSelfExeCommands(QWidget* window, UserInterface& ui, SettingsFileDialogs dialogs)
    : m_window(window), m_ui(ui),
      m_document(ui, dialogs.open || dialogs.save ? std::move(dialogs) : SettingsFileDialogsFor(window)) {}

bool CSelfExeCommands::RunEditor() {
    // True only when the editor ends with OK, and only then do the callers save.
    CSelfExeSettingsDlg editor(m_document.Settings(), m_window);
    return editor.exec() == QDialog::Accepted;
}

void CSelfExeCommands::NewSet() {
    // Reset empties the path, so the save after the editor always goes through the save dialog.
    m_document.Reset();
    if (RunEditor()) {
        m_document.WriteSettingsFile();
    }
}

void CSelfExeCommands::OpenSet() {
    // Asks for the file and does not check its pictures. A cancel or a read error (already shown
    // by the document) ends the command before the editor opens.
    if (m_document.ReadSettingsFile(true, false) != 0) {
        return;
    }
    if (RunEditor()) {
        // The read set the document's path, so the save writes back to the same file without
        // asking.
        m_document.WriteSettingsFile();
    }
}

void CSelfExeCommands::EditFile(const std::string& path) {
    // The given path is read without a dialog; a failure has already been shown and leaves the
    // document as it was.
    if (m_document.ReadSettingsFile(false, false, path) != 0) {
        return;
    }
    if (RunEditor()) {
        m_document.WriteSettingsFile();
    }
}

// Preview Set picks its file with the document's open dialog and takes this program's own
// executable as the stub.
CSelfExePreview::Hooks CSelfExeCommands::DefaultPreviewHooks() {
    CSelfExePreview::Hooks hooks;
    hooks.chooseFile = m_document.Dialogs().open;
    hooks.stubSource = platform::ExecutablePath();
    // The guarded pointer becomes null if the window is destroyed, and the hooks then do nothing.
    QPointer<QWidget> window = m_window;
    // The main window is a modal dialog whose run would end if it were hidden:
    // it is minimised instead, and takes no input until the preview is over.
    hooks.hideWindow = [window] {
        if (window) {
            window->setEnabled(false);
            window->showMinimized();
        }
    };
    hooks.showWindow = [window] {
        if (window) {
            window->setEnabled(true);
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
    };
    hooks.runAndWait = RunAndWait;
    return hooks;
}

void CSelfExeCommands::PreviewSet() {
    CSelfExePreview preview(m_ui, DefaultPreviewHooks());
    preview.Run();
}
