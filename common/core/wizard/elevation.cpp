// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/elevation.h"

#include "core/image/stublayout.h"
#include "core/wizard/stubmessages.h"

// Levels other than highestAvailable and requireAdministrator, and a run that already has the
// rights, return the default plan: Stay, with no command.
ElevationPlan PlanElevation(const ElevationFacts& facts) {
    ElevationPlan plan;
    const bool wanted = facts.level == ExecutionLevelName(kHighestAvailable) ||
                        facts.level == ExecutionLevelName(kRequireAdministrator);
    if (!wanted || facts.administrator) {
        return plan;
    }
    // Only requireAdministrator makes a refusal final; highestAvailable leaves this false, so the
    // stub goes on without the rights.
    plan.required = facts.level == ExecutionLevelName(kRequireAdministrator);
    if (facts.pkexecPath.empty()) {
        plan.decision = ElevationDecision::Unable;
        plan.reason = kMsgNoPkexec;
        return plan;
    }
    if (!facts.graphical) {
        // On a terminal pkexec asks for the password there.
        plan.decision = ElevationDecision::Elevate;
        // No env here: pkexec runs the stub directly, because on a terminal no display variables
        // have to be passed on.
        plan.command = {facts.pkexecPath, facts.selfPath};
        return plan;
    }
    // A window needs both a display to pass on and env to pass it, so lacking either one makes the
    // plan Unable.
    if (facts.display.empty() || facts.envPath.empty()) {
        plan.decision = ElevationDecision::Unable;
        plan.reason = kMsgNoXDisplay;
        return plan;
    }
    plan.decision = ElevationDecision::Elevate;
    // The result has the form pkexec env DISPLAY=… [XAUTHORITY=…] [GDK_BACKEND=x11] [LANG=…]
    // selfPath. For example, with display ":0", no XAUTHORITY and an existing
    // "/home/u/.Xauthority", it is pkexec env DISPLAY=:0 XAUTHORITY=/home/u/.Xauthority selfPath.
    plan.command = {facts.pkexecPath, facts.envPath, "DISPLAY=" + facts.display};
    if (!facts.xauthority.empty()) {
        plan.command.push_back("XAUTHORITY=" + facts.xauthority);
    } else if (facts.homeXauthorityExists) {
        plan.command.push_back("XAUTHORITY=" + facts.home + "/.Xauthority");
    }
    // In a Wayland session the administrator's window goes through its X server.
    if (!facts.waylandDisplay.empty()) {
        plan.command.push_back("GDK_BACKEND=x11");
    }
    if (!facts.lang.empty()) {
        plan.command.push_back("LANG=" + facts.lang);
    }
    // The program goes last, after every NAME=value argument that env is to set.
    plan.command.push_back(facts.selfPath);
    return plan;
}

bool ElevationRefused(int exitCode) {
    // Any other code, including a failure of the elevated stub itself, does not count as refused.
    return exitCode == 126 || exitCode == 127;
}
