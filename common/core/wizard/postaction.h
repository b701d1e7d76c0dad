// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class UserInterface;

// What the system is asked to do after the image was written.
enum class SessionAction { None, Exit, Restart, LogOff, PowerOff };

// The steps of a post action code (SESSIONRESTART).
struct PostActionPlan {
    SessionAction action = SessionAction::None;
    int message = 0;  // string number of the text shown first; 0 for none
    bool ask = false; // the text is a Yes/No question, and No does nothing
    bool operator==(const PostActionPlan&) const = default;
};

// 0 no action, 1 exit, 2/3 restart, 4/5 log off, 6/7 power off, the even ones
// after asking and the odd ones after telling. Codes outside 0-7 do nothing.
PostActionPlan PlanPostAction(std::int32_t code);

// The session's end, by the system's session manager.
class SessionControl {
public:
    virtual ~SessionControl() = default;
    // Asks for the action; true when the request was taken. `error` tells why not.
    virtual bool Request(SessionAction action, std::string& error) = 0;
};

// Runs the post action of `code`: shows its text, asks its question, and asks
// the session manager for the action. Returns the exit code the stub ends with
// now (1 after exit, or after the system was asked to restart, log off or power
// off), or nothing when the wizard stays (no action, or the question answered
// No). A request the system refuses is shown, and the stub ends all the same.
std::optional<int> RunPostAction(std::int32_t code, UserInterface& ui, SessionControl& session);
