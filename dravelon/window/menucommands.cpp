// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/menucommands.h"

#include "core/errors/messageid.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/settings/settings.h"
#include "dravelon/dialogs/aboutdlg.h"
#include "dravelon/dialogs/changedescriptiondlg.h"
#include "dravelon/dialogs/diskcreateisodlg.h"
#include "dravelon/dialogs/diskerasesurfacedlg.h"
#include "dravelon/dialogs/settingsdlg.h"
#include "dravelon/settings/settingsstore.h"
#include "dravelon/ssfeditor/selfexecommands.h"
#include "dravelon/web/webcommands.h"
#include "dravelon/window/diskactions.h"
#include "dravelon/window/imagefiledialogs.h"
#include "dravelon/window/mainmenu.h"
#include "dravelon/window/windowmessages.h"
#include "platform/environment.h"
#include "platform/filesystem.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <filesystem>

namespace {

// These numbers match kCommands in mainmenu.cpp. Numbers not listed here reach Run's default and
// are ignored there, such as Exit, Import Plinthor (32789) and Boot Disk Wizard (32790).
enum Command {
    kConvert = 32779,
    kCheckIntegrity = 32778,
    kChangeDescription = 32780,
    kSeparateProgram = 32794,
    kSettings = 32775,
    kEraseDiskSurface = 32781,
    kCreateIso = 32792,
    kDocumentation = 32776,
    kCheckForUpdates = 32785,
    kOnlineSupport = 32786,
    kFeedback = 32777,
    kAbout = 57664,
    kNewSet = 32782,
    kOpenSet = 32783,
    kPreviewSet = 32784,
};

// Both names are relative to the executable's folder, and the documentation name holds a
// subfolder.
constexpr const char* kDocumentationFile = "Documentation/index.html";
constexpr const char* kSeparateProgramFile = "varnholt";
// The data folder of an installed program, seen from its executable's folder.
constexpr const char* kInstalledDataFolder = "../share/dravelon";

// `name` beside the executable when it is there, else in the installed data
// folder when it is there, else beside the executable (named in the message).
std::string InstalledFile(const std::string& executable, const std::string& name, bool dataFolder) {
    // With dataFolder false, the result is always beside the executable. Errors from exists land
    // in error and count as absent.
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    const std::filesystem::path beside = folder / name;
    std::error_code error;
    if (!dataFolder || std::filesystem::exists(beside, error)) {
        return beside.string();
    }
    // For example, the executable /opt/d/bin/dravelon gives
    // /opt/d/bin/../share/dravelon/Documentation/index.html, which lexically_normal turns into
    // /opt/d/share/dravelon/Documentation/index.html.
    const std::filesystem::path installed = (folder / kInstalledDataFolder / name).lexically_normal();
    return std::filesystem::exists(installed, error) ? installed.string() : beside.string();
}

} // namespace

std::string CMenuCommands::DocumentationPath(const std::string& executable) {
    return InstalledFile(executable, kDocumentationFile, true);
}

std::string CMenuCommands::SeparateProgramPath(const std::string& executable) {
    // The separate program is never looked for in the data folder.
    return InstalledFile(executable, kSeparateProgramFile, false);
}

void CMenuCommands::Run(int id) {
    switch (id) {
    case kConvert:
        Convert();
        return;
    case kCheckIntegrity:
        CheckIntegrity();
        return;
    case kChangeDescription:
        ChangeDescription();
        return;
    case kSeparateProgram:
        StartSeparateProgram();
        return;
    case kSettings:
        Settings();
        return;
    case kEraseDiskSurface:
        EraseDiskSurface();
        return;
    case kCreateIso:
        CreateIso();
        return;
    case kDocumentation:
    // F1 (kCommandHelp from mainmenu.h) and the Documentation entry open the same file.
    case kCommandHelp:
        OpenDocumentation();
        return;
    case kCheckForUpdates:
        RunCheckForUpdates(m_window.widget);
        return;
    case kOnlineSupport:
        RunOnlineSupport(m_window.widget);
        return;
    case kFeedback:
        RunFeedback(m_window.widget);
        return;
    case kAbout:
        About();
        return;
    case kNewSet:
    case kOpenSet:
    case kPreviewSet:
        // All three Skerrow commands go through selfExe, which has to point at an editor before
        // any of them arrives.
        if (id == kNewSet) {
            m_window.selfExe->NewSet();
        } else if (id == kOpenSet) {
            m_window.selfExe->OpenSet();
        } else {
            m_window.selfExe->PreviewSet();
        }
        return;
    default:
        return;
    }
}

void CMenuCommands::Convert() {
    std::string source;
    if (RunOpenImageDialog(m_window.widget, m_window.ui, false, source) != 0) {
        return;
    }
    std::string destination;
    // The dialog is asked again as long as the destination equals the source as a string.
    // Cancelling at either dialog ends the whole command.
    for (;;) {
        if (RunSaveImageDialog(m_window.widget, m_window.ui, true, m_window.settings.LastFileExt,
                               destination) != 0) {
            return;
        }
        if (destination != source) {
            break;
        }
        m_window.ui.ShowMessage(UiText(Msg::SameInOutFile), MessageIcon::None);
    }
    std::optional<std::string> settingsFile;
    // Only a target whose suffix is "exe", in any case, needs a wizard settings file. Cancelling
    // that choice ends the convert before anything is written.
    if (QFileInfo(QString::fromStdString(destination))
            .suffix()
            .compare(QStringLiteral("exe"), Qt::CaseInsensitive) == 0) {
        settingsFile = m_window.chooseSettingsFile();
        if (!settingsFile) {
            return;
        }
    }
    m_window.actions.Convert(source, destination, settingsFile);
}

void CMenuCommands::CheckIntegrity() {
    std::string path;
    if (RunOpenImageDialog(m_window.widget, m_window.ui, false, path) == 0) {
        m_window.actions.Check(path);
    }
}

void CMenuCommands::ChangeDescription() {
    std::string path;
    if (RunOpenImageDialog(m_window.widget, m_window.ui, false, path) != 0) {
        return;
    }
    // path is captured by reference, which holds only while Describe runs. Describe passes in the
    // current description and gets back the new one, or nullopt when the dialog is cancelled.
    m_window.actions.Describe(path, [this, &path](const std::string& current) -> std::optional<std::string> {
        CChangeDescriptionDlg dialog(path, current, m_window.widget);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.Description();
    });
}

void CMenuCommands::StartSeparateProgram() {
    const std::string program = SeparateProgramPath(platform::ExecutablePath());
    // Started on its own; the window does not wait for it.
    if (!QProcess::startDetached(QString::fromStdString(program), {})) {
        // The message names the full path that was tried.
        m_window.ui.ShowMessage(UiTextNumber(kMsgFailedToOpenInstalled, program), MessageIcon::None);
    }
}

void CMenuCommands::Settings() {
    CSettingsDlg dialog(m_window.settings, m_window.widget);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The settings are replaced only on OK. They are stored before settingsChanged is called, so
    // the callback sees what was saved.
    m_window.settings = dialog.Result();
    SaveSettings(m_window.settings);
    if (m_window.settingsChanged) {
        m_window.settingsChanged();
    }
}

void CMenuCommands::EraseDiskSurface() {
    CDiskEraseSurfaceDlg dialog(
        m_window.lists, m_window.settings,
        [this](const CDiskDrive& drive, bool secure) { return m_window.actions.Erase(drive, secure); },
        m_window.widget);
    dialog.exec();
}

void CMenuCommands::CreateIso() {
    DriveList drives;
    // When no drives are found, FindCdDvdDrives is left to tell the user, and no dialog opens.
    if (!m_window.actions.FindCdDvdDrives(m_window.system, drives)) {
        return;
    }
    CDiskCreateIsoDlg dialog(
        std::move(drives), m_window.settings.LogicalDrivesTags,
        [this](const CDiskDrive& drive, const std::string& path) {
            return m_window.actions.SaveIso(drive, path);
        },
        m_window.widget);
    dialog.exec();
}

void CMenuCommands::OpenDocumentation() {
    const std::string path = DocumentationPath(platform::ExecutablePath());
    const QString file = QString::fromStdString(path);
    // A missing file gives the message without trying to open it. A file that exists but cannot be
    // opened gives the same message with the path.
    if (!QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        m_window.ui.ShowMessage(UiTextNumber(kMsgFailedToOpenInstalled, path), MessageIcon::None);
    }
}

void CMenuCommands::About() {
    CAboutDlg dialog(m_window.widget);
    dialog.exec();
}
