// SPDX-License-Identifier: GPL-3.0-or-later
// How the stub asks for the administrator's rights its file wants.
#include "core/wizard/elevation.h"

#include "core/wizard/stubmessages.h"

#include <gtest/gtest.h>

namespace {

// A graphical X session in which pkexec and env are both found. Each case changes only the facts
// it is about.
ElevationFacts Facts(const std::string& level) {
    ElevationFacts f;
    f.level = level;
    f.selfPath = "/home/ann/stick.exe";
    f.pkexecPath = "/usr/bin/pkexec";
    f.envPath = "/usr/bin/env";
    f.graphical = true;
    f.display = ":0";
    f.home = "/home/ann";
    return f;
}

using Command = std::vector<std::string>;

// `required` is true only in the requireAdministrator cases that go on to Elevate or Unable.
// highestAvailable never requires, and a Stay decision never does either, even for
// requireAdministrator.
TEST(ElevationTest, Plans) {
    struct Case {
        const char* what;
        ElevationFacts facts;
        ElevationDecision decision;
        bool required;
        Command command;
        int reason;
    };
    std::vector<Case> cases;
    cases.push_back({"asInvoker never asks", Facts("asInvoker"), ElevationDecision::Stay, false, {}, 0});
    cases.push_back({"an unknown level never asks", Facts("bogus"), ElevationDecision::Stay, false, {}, 0});
    {
        ElevationFacts f = Facts("requireAdministrator");
        f.administrator = true;
        cases.push_back({"the administrator already", f, ElevationDecision::Stay, false, {}, 0});
    }
    // pkexec starts env, which sets the display variables before running this program again, so
    // the copy running as root can reach the user's X display. The program's own path always comes
    // last.
    cases.push_back({"X display without XAUTHORITY",
                     Facts("requireAdministrator"),
                     ElevationDecision::Elevate,
                     true,
                     {"/usr/bin/pkexec", "/usr/bin/env", "DISPLAY=:0", "/home/ann/stick.exe"},
                     0});
    {
        ElevationFacts f = Facts("highestAvailable");
        f.xauthority = "/run/user/1000/gdm/Xauthority";
        f.lang = "de_DE.UTF-8";
        cases.push_back(
            {"XAUTHORITY and LANG passed on",
             f,
             ElevationDecision::Elevate,
             false,
             {"/usr/bin/pkexec", "/usr/bin/env", "DISPLAY=:0", "XAUTHORITY=/run/user/1000/gdm/Xauthority",
              "LANG=de_DE.UTF-8", "/home/ann/stick.exe"},
             0});
    }
    {
        ElevationFacts f = Facts("highestAvailable");
        // With no XAUTHORITY set, the file .Xauthority in the home folder is passed on when it
        // exists, its path built from `home`.
        f.homeXauthorityExists = true;
        cases.push_back({"the home folder's .Xauthority",
                         f,
                         ElevationDecision::Elevate,
                         false,
                         {"/usr/bin/pkexec", "/usr/bin/env", "DISPLAY=:0", "XAUTHORITY=/home/ann/.Xauthority",
                          "/home/ann/stick.exe"},
                         0});
    }
    {
        ElevationFacts f = Facts("requireAdministrator");
        // When a Wayland session also has an X display, GDK_BACKEND=x11 is added so the toolkit
        // uses that X display.
        f.waylandDisplay = "wayland-0";
        f.display = ":1";
        cases.push_back(
            {"Wayland with its X server",
             f,
             ElevationDecision::Elevate,
             true,
             {"/usr/bin/pkexec", "/usr/bin/env", "DISPLAY=:1", "GDK_BACKEND=x11", "/home/ann/stick.exe"},
             0});
    }
    {
        ElevationFacts f = Facts("requireAdministrator");
        f.waylandDisplay = "wayland-0";
        f.display.clear();
        // Wayland without any X display cannot be elevated this way: there is no command, only the
        // message code.
        cases.push_back({"Wayland alone", f, ElevationDecision::Unable, true, {}, kMsgNoXDisplay});
    }
    {
        ElevationFacts f = Facts("highestAvailable");
        f.pkexecPath.clear();
        cases.push_back({"no pkexec", f, ElevationDecision::Unable, false, {}, kMsgNoPkexec});
    }
    {
        ElevationFacts f = Facts("requireAdministrator");
        f.graphical = false;
        f.display.clear();
        // Outside a graphical session there is no env wrapper, and pkexec is run directly on the
        // program.
        cases.push_back({"on the terminal pkexec asks there",
                         f,
                         ElevationDecision::Elevate,
                         true,
                         {"/usr/bin/pkexec", "/home/ann/stick.exe"},
                         0});
    }
    for (const Case& c : cases) {
        const ElevationPlan plan = PlanElevation(c.facts);
        EXPECT_EQ(plan.decision, c.decision) << c.what;
        EXPECT_EQ(plan.required, c.required) << c.what;
        EXPECT_EQ(plan.command, c.command) << c.what;
        EXPECT_EQ(plan.reason, c.reason) << c.what;
    }
}

TEST(ElevationTest, RefusalIsPkexecsOwnExitCode) {
    // Only 126 and 127 count as refused; their neighbours 125 and 128, and 0, 1 and 2, are passed
    // through as the program's own results.
    for (int code : {126, 127}) {
        EXPECT_TRUE(ElevationRefused(code)) << code;
    }
    for (int code : {0, 1, 2, 125, 128}) {
        EXPECT_FALSE(ElevationRefused(code)) << code;
    }
}

} // namespace
