// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/startup/startup.h"

#include "core/frontend/uitext.h"
#include "core/settings/settings.h"
#include "dravelon/associations/fileassociations.h"
#include "dravelon/associations/filetypeassociationsdlg.h"
#include "dravelon/cli/commandline.h"
#include "dravelon/cli/runcommandline.h"
#include "dravelon/dialogs/clihelpdlg.h"
#include "dravelon/settings/firstrun.h"
#include "dravelon/settings/settingsstore.h"
#include "dravelon/startup/desktopcommandline.h"
#include "dravelon/startup/display.h"
#include "dravelon/ui/endsound.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/ui/uioptions.h"
#include "dravelon/web/weeklyupdatecheck.h"
#include "dravelon/window/dravelondlg.h"
#include "dravelon/window/mainmenu.h"
#include "dravelon/window/windowmessages.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/instancechecker.h"
#include "platform/terminal.h"
#include "platform/useraccess.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

namespace {

std::optional<std::string> FirstArgument(const std::vector<std::string>& arguments) {
    return arguments.empty() ? std::nullopt : std::optional<std::string>(arguments.front());
}

// A path given to the window names the same file wherever the window was
// started: a relative one is made absolute here, in the folder it was typed in.
std::optional<std::string> PathArgument(const std::vector<std::string>& arguments) {
    if (arguments.empty() || IsSwitchArgument(arguments.front())) {
        return FirstArgument(arguments);
    }
    return platform::AbsolutePath(arguments.front());
}

// The copies of the settings the dialog base and its controls read.
void ApplyUiOptions(const CSettings& settings) {
    UiOptions::SetTranslucencySupported(QGuiApplication::platformName() == QLatin1String("xcb"));
    UiOptions::SetTooltipDelay(settings.TooltipDelay);
    UiOptions::SetFadeWhileDragging(settings.AlphaBlending != 0);
    UiOptions::SetGridLines(settings.GridlinesList != 0);
}

// True (after saying so on standard error) when no display is named.
bool NoDisplay() {
    const std::string missing = MissingDisplayMessage();
    if (missing.empty()) {
        return false;
    }
    std::fprintf(stderr, "%s\n", missing.c_str());
    return true;
}

// Lets the end sound finish before the process ends, for at most a second.
void LetSoundFinish(const CEndSound& sound) {
    QElapsedTimer waited;
    waited.start();
    while (sound.Playing() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

} // namespace

int StartCommandLine(int argc, char** argv, const std::vector<std::string>& arguments, CSettings& settings,
                     platform::DeviceSystem& devices) {
    CInstanceChecker checker(kInstanceName);
    // Held until the process ends: command lines run one after another, and
    // not while a window is starting.
    checker.LockStartup();
    if (checker.PreviousInstanceRunning()) {
        checker.ActivatePreviousInstance(FirstArgument(arguments));
        return 0;
    }
    LoadSettings(settings);
    const bool onTerminal = platform::IsTerminal(0) || platform::IsTerminal(2);
    if (onTerminal || !MissingDisplayMessage().empty()) {
        return RunCommandLine(arguments, settings, devices);
    }
    ReportUnreachableDisplay();
    QApplication application(argc, argv);
    DisplayReached();
    ApplyUiOptions(settings);
    // Started from the desktop with nothing to run: the help comes as its
    // own dialog rather than a message box of text.
    if (!ParseCommandLine(arguments)) {
        CCLIHelpDlg().exec();
        return 0;
    }
    CEndSound sound;
    DesktopCommandLineUi ui(&sound);
    const int exitCode = RunCommandLine(arguments, settings, devices, ui);
    LetSoundFinish(sound);
    return exitCode;
}

int StartWindow(int argc, char** argv, const std::vector<std::string>& arguments, CSettings& settings,
                platform::DeviceSystem& devices) {
    if (NoDisplay()) {
        return 1;
    }
    ReportUnreachableDisplay();
    QApplication application(argc, argv);
    DisplayReached();
    QApplication::setApplicationDisplayName(QStringLiteral("Dravelon"));

    if (IsFirstRunOf(DRAVELON_VERSION)) {
        if (!platform::MayOpenDiskDevices()) {
            WidgetUserInterface().ShowMessage(UiTextNumber(kMsgAccessNotice), MessageIcon::None);
        }
        // Recorded before anything else can go wrong: the notice shows once.
        RecordFirstRun(DRAVELON_VERSION);
        CFileAssociations associations = UserFileAssociations();
        WidgetUserInterface ui;
        CFileTypeAssociationsDlg(nullptr, associations, ui).exec();
    }

    CInstanceChecker checker(kInstanceName);
    checker.LockStartup();
    const std::optional<std::string> path = PathArgument(arguments);
    if (checker.PreviousInstanceRunning()) {
        checker.ActivatePreviousInstance(path);
        return 0;
    }
    LoadSettings(settings);
    ApplyUiOptions(settings);

    CEndSound sound;
    CDravelonDlg window(settings, devices, &checker, &sound);
    if (arguments.size() == 1 && !IsSwitchArgument(arguments.front()) &&
        window.HandInPath(*path, CDravelonDlg::PathSource::CommandLine)) {
        return 0;
    }
    // The window opens without waiting for the answer.
    CWeeklyUpdateCheck updateCheck(&window, [&window] { window.PostCommand(kCommandCheckForUpdates); });
    if (settings.CheckUpdates != 0 && settings.Environment.ConnectionTest == 1) {
        updateCheck.StartWhenDue(static_cast<std::uint64_t>(platform::UnixTime()));
    }
    window.exec();
    SaveLastFileExt(settings);
    LetSoundFinish(sound);
    return 0;
}
