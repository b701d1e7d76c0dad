// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// What the stub knows when it decides whether to restart itself with the
// administrator's rights.
struct ElevationFacts {
    std::string level; // the execution level of its file: "asInvoker", ...
    bool administrator = false;
    std::string selfPath;   // its own executable
    std::string pkexecPath; // empty when pkexec is not installed
    std::string envPath;    // the env program, which passes the display on
    bool graphical = false; // it is about to show a window (else the terminal)
    std::string display;    // DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, HOME, LANG
    std::string xauthority;
    std::string waylandDisplay;
    std::string home;
    std::string lang;
    bool homeXauthorityExists = false; // $HOME/.Xauthority is a file
};

enum class ElevationDecision {
    Stay,    // run as it is: no rights wanted, or it has them already
    Elevate, // run `command` and end with its exit code
    Unable,  // rights are wanted but cannot be asked for: say why, go on without
};

struct ElevationPlan {
    ElevationDecision decision = ElevationDecision::Stay;
    // "requireAdministrator": refusal ends the stub; "highestAvailable": it goes
    // on without the rights.
    bool required = false;
    std::vector<std::string> command; // pkexec and its arguments
    int reason = 0;                   // Unable: the string number of why
};

// How the stub gets the rights its execution level asks for. pkexec starts its
// program without the display's variables and a stub that installs nothing
// cannot bring a polkit action of its own, so they are passed on through env;
// a session without an X display the administrator could use (Wayland alone),
// or a system without pkexec, leaves the stub without the rights.
ElevationPlan PlanElevation(const ElevationFacts& facts);

// pkexec's exit codes when it did not run the program: the user dismissed the
// dialog (126) or was not authorised (127).
bool ElevationRefused(int exitCode);
