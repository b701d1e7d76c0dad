// SPDX-License-Identifier: GPL-3.0-or-later
// What the stub does after the image was written.
#include "core/wizard/postaction.h"

#include "core/errors/stringtable.h"
#include "support/fakeoperation.h"

#include <gtest/gtest.h>

namespace {

// Records every request in order. When accept is false it fills in the error text and reports
// failure.
class FakeSession : public SessionControl {
public:
    std::vector<SessionAction> requests;
    bool accept = true;
    bool Request(SessionAction action, std::string& error) override {
        requests.push_back(action);
        if (!accept) {
            error = "Interactive authentication required.";
        }
        return accept;
    }
};

class PostActionTest : public testing::Test {
protected:
    // Install replaces the string table for every later caller. SetUp puts in the table whose
    // texts the expectations use, and TearDown installs the other table again so later tests are
    // not affected.
    void SetUp() override { CStringTable::Install(SkerrowStringTable()); }
    void TearDown() override { CStringTable::Install(DravelonStringTable()); }
};

// Even codes 2, 4 and 6 ask first: "no" returns nullopt and requests nothing, while "yes" requests
// the action and returns 1. Odd codes 3, 5 and 7 only show the notice, request the action and
// return 1. Code 1 returns 1 with nothing shown, and 0, 8 and -1 do nothing.
TEST_F(PostActionTest, EveryCode) {
    const std::string restart = "The system needs to be restarted for the changes to take effect.";
    const std::string logOff = "You need to log off for the changes to take effect.";
    const std::string powerOff = "The system needs to power off for the changes to take effect.";
    struct Case {
        std::int32_t code;
        bool answer;
        std::optional<int> exit;
        std::vector<std::string> questions;
        std::vector<std::string> messages;
        std::vector<SessionAction> requests;
    } cases[] = {
        {0, true, std::nullopt, {}, {}, {}},
        {1, true, 1, {}, {}, {}},
        {2, false, std::nullopt, {restart + "\nDo you want to restart?"}, {}, {}},
        {2, true, 1, {restart + "\nDo you want to restart?"}, {}, {SessionAction::Restart}},
        {3, false, 1, {}, {restart}, {SessionAction::Restart}},
        {4, false, std::nullopt, {logOff + "\nDo you want to log off?"}, {}, {}},
        {4, true, 1, {logOff + "\nDo you want to log off?"}, {}, {SessionAction::LogOff}},
        {5, true, 1, {}, {logOff}, {SessionAction::LogOff}},
        {6, false, std::nullopt, {powerOff + "\nDo you want to power off?"}, {}, {}},
        {6, true, 1, {powerOff + "\nDo you want to power off?"}, {}, {SessionAction::PowerOff}},
        {7, true, 1, {}, {powerOff}, {SessionAction::PowerOff}},
        // Codes the editor never stores do nothing.
        {8, true, std::nullopt, {}, {}, {}},
        {-1, true, std::nullopt, {}, {}, {}},
    };
    for (const Case& c : cases) {
        RecordingUi ui;
        ui.answer = c.answer;
        FakeSession session;
        EXPECT_EQ(RunPostAction(c.code, ui, session), c.exit) << c.code;
        EXPECT_EQ(ui.questions, c.questions) << c.code;
        EXPECT_EQ(ui.messages, c.messages) << c.code;
        EXPECT_EQ(session.requests, c.requests) << c.code;
    }
}

// A request the system refuses is told; the stub ends all the same.
TEST_F(PostActionTest, RefusedRequestIsShown) {
    RecordingUi ui;
    FakeSession session;
    session.accept = false;
    // The first message is the power-off notice; the second appends the session's error text after
    // a colon. The return value is still 1.
    EXPECT_EQ(RunPostAction(7, ui, session), 1);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], "The system could not be powered off: Interactive authentication required.");
}

} // namespace
