// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the stub: one wizard per user session, the administrator's rights
// its file asks for, its own image and settings read from its executable, and
// the wizard in a window, or as text on the terminal when there is no display.
#include "core/environment/environmentfacts.h"
#include "core/errors/stringtable.h"
#include "core/image/imagefile.h"
#include "core/wizard/elevation.h"
#include "core/wizard/stubimage.h"
#include "platform/authenticationagent.h"
#include "platform/instancechecker.h"
#include "platform/linux/linuxdevicesystem.h"
#include "platform/process.h"
#include "platform/useraccess.h"
#include "skerrow/builtinfiles.h"
#include "skerrow/elevate.h"
#include "skerrow/endsound.h"
#include "skerrow/executionlevel.h"
#include "skerrow/gtkuserinterface.h"
#include "skerrow/httpupdatesource.h"
#include "skerrow/systemsession.h"
#include "skerrow/wizardwindow.h"
#include "term/terminaluserinterface.h"
#include "term/terminalwizard.h"

#include <clocale>
#include <cstdlib>
#include <gtk/gtk.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Every self-extracting image file's wizard runs under this one name.
constexpr const char* kInstanceName = "QRVK";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

ElevationFacts GatherElevationFacts(const EnvironmentFacts& facts, bool graphical) {
    ElevationFacts e;
    e.level = StubExecutionLevel();
    e.administrator = platform::IsAdministrator();
    e.selfPath = facts.ExecutablePath;
    e.pkexecPath = platform::FindProgram("pkexec");
    e.envPath = platform::FindProgram("env");
    e.graphical = graphical;
    e.display = Environment("DISPLAY");
    e.xauthority = Environment("XAUTHORITY");
    e.waylandDisplay = Environment("WAYLAND_DISPLAY");
    e.home = Environment("HOME");
    e.lang = Environment("LANG");
    struct stat st {};
    e.homeXauthorityExists =
        !e.home.empty() && ::stat((e.home + "/.Xauthority").c_str(), &st) == 0 && S_ISREG(st.st_mode);
    return e;
}

const BuiltInPictures& StubBuiltInPictures() {
    static const BuiltInPictures pictures{{kWelcomePicture, kWelcomePictureSize},
                                          {kAboutPicture, kAboutPictureSize}};
    return pictures;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    CStringTable::Install(SkerrowStringTable());
    const EnvironmentFacts facts = GatherEnvironmentFacts(argc > 0 ? argv[0] : nullptr);

    // A window when the session has a display GTK can open; the terminal otherwise.
    const bool displayNamed = !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
    const bool graphical = displayNamed && gtk_init_check(&argc, &argv);
    std::unique_ptr<UserInterface> ui;
    if (graphical) {
        // Until the settings are read, the messages carry the program's name.
        ui = std::make_unique<GtkUserInterface>(std::string(CStringTable::Current().ProgramName()));
    } else {
        ui = std::make_unique<TerminalUserInterface>(TerminalStreams::Standard());
    }

    // One wizard per session: a second start brings the first to the front.
    CInstanceChecker checker(kInstanceName);
    if (checker.LockStartup() == 0 && checker.PreviousInstanceRunning()) {
        checker.ActivatePreviousInstance(argc > 1 ? std::optional<std::string>(argv[1]) : std::nullopt);
        return 0;
    }
    if (const std::optional<int> exit =
            ElevateIfWanted(GatherElevationFacts(facts, graphical), checker, *ui)) {
        return *exit;
    }

    CImageFile image;
    const StubImageResult opened = OpenStubImage(facts.ExecutablePath, facts, &StubBuiltInPictures(), image);
    if (opened.status != StubImageStatus::Ready) {
        ui->ShowMessage(opened.message, MessageIcon::Error);
        return 0;
    }
    SystemSession session;
    HttpUpdateSource updates;
    platform::LinuxDeviceSystem system;
    if (!graphical) {
        checker.PublishOwnWindow();
        // The terminal's front end catches Ctrl-C; the start-up one lets go of it.
        ui.reset();
        // Where the disks open only through the desktop's disk service, its
        // password is asked for on this terminal.
        std::unique_ptr<platform::TerminalAuthenticationAgent> agent;
        if (!platform::MayOpenDiskDevices()) {
            agent = std::make_unique<platform::TerminalAuthenticationAgent>();
        }
        TerminalWizard wizard(TerminalStreams::Standard(), image, system, session, updates);
        return wizard.Run();
    }
    GtkUserInterface windowUi(image.Settings().PRODUCTNAME);
    EndSoundPlayer sounds;
    WizardWindow window(image, system, session, windowUi, sounds, updates, &checker);
    checker.PublishOwnWindow();
    return window.Run();
}
