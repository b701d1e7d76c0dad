// SPDX-License-Identifier: GPL-3.0-or-later
// The stub wizard's pages and their flow, without a toolkit.
#include "core/wizard/stubwizard.h"

#include "core/errors/stringtable.h"
#include "core/settings/selfexesettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using P = StubPage;

// Builds stub settings from four switches. Each page flag is stored as 0 or a non-zero value, and
// FORCECONNECTION as 0 or 1. Every other field keeps its CSelfExeSettings default, which is why
// the defaults check below still shows the welcome and licence pages.
CSelfExeSettings Settings(bool welcome, bool license, bool update, bool force = false) {
    CSelfExeSettings s;
    s.WELCOMEWINDOW_DISPLAYWINDOW = welcome ? 1 : 0;
    s.LICENSEWINDOW_DISPLAYWINDOW = license ? 1 : 0;
    s.UPDATEWINDOW_DISPLAYWINDOW = update ? 7 : 0; // any non-zero value switches a page on
    s.FORCECONNECTION = force ? 1 : 0;
    return s;
}

// In every case the pages come in the order Welcome, License, Update, Main. Main stays even when
// all three flags are off. The flag paired with each page is false for Welcome and true for every
// other page shown.
TEST(StubWizardPagesTest, SettingsChooseThePagesInTheirFixedOrder) {
    struct Case {
        bool welcome, license, update;
        std::vector<StubPageEntry> pages;
    } cases[] = {
        {true, true, true, {{P::Welcome, false}, {P::License, true}, {P::Update, true}, {P::Main, true}}},
        {true, true, false, {{P::Welcome, false}, {P::License, true}, {P::Main, true}}},
        {false, true, true, {{P::License, true}, {P::Update, true}, {P::Main, true}}},
        {true, false, true, {{P::Welcome, false}, {P::Update, true}, {P::Main, true}}},
        {false, false, false, {{P::Main, true}}},
    };
    // The streamed flags label a failing case; welcome and licence on with update off prints
    // "110".
    for (const Case& c : cases) {
        EXPECT_EQ(StubWizardPages(Settings(c.welcome, c.license, c.update)), c.pages)
            << c.welcome << c.license << c.update;
    }
    // The defaults: welcome and licence on, update off.
    EXPECT_EQ(StubWizardPages(CSelfExeSettings()),
              (std::vector<StubPageEntry>{{P::Welcome, false}, {P::License, true}, {P::Main, true}}));
}

// One user action on the wizard and what must follow.
struct Action {
    char what; // 'B' Back, 'N' Next, 'A' accept, 'D' decline, 'U' uncheck updates, 'S' page stays, 'G' page
               // goes on
    StubStep step;
    // The page that Current() must report once the action is done.
    P page;
    // The state that Buttons() must report once the action is done.
    StubButtons buttons;
};

// The test cases show how the fields read: the first is Back enabled ("Back is disabled from the
// start") and the second is Next enabled ("cannot be pressed"). The third is cleared only in the
// busy states, and the last is the Next button's label. kLicenseOpen is the licence page before
// acceptance, and kCreate is the main page.
constexpr StubButtons kFirst{false, true, true, NextLabel::Next};
constexpr StubButtons kMiddle{true, true, true, NextLabel::Next};
constexpr StubButtons kLicenseOpen{true, false, true, NextLabel::Next};
constexpr StubButtons kCreate{true, true, true, NextLabel::Create};
// These are the states while an update check or a write is under way. All three switches are off,
// and the label stays as it was, so the main page keeps Create.
constexpr StubButtons kBusy{false, false, false, NextLabel::Next};
constexpr StubButtons kBusyCreate{false, false, false, NextLabel::Create};

// Runs the actions in order on one wizard, so each expectation depends on every action before it.
// After each action it checks the returned step, the current page and the buttons.
void Play(CStubWizard& wizard, const std::vector<Action>& actions, const std::string& name) {
    int n = 0;
    for (const Action& a : actions) {
        StubStep step = StubStep::Stay;
        switch (a.what) {
        case 'B':
            step = wizard.Back();
            break;
        case 'N':
            step = wizard.Next();
            break;
        case 'A':
            wizard.SetLicenseAccepted(true);
            break;
        case 'D':
            wizard.SetLicenseAccepted(false);
            break;
        case 'U':
            wizard.SetUpdateCheck(false);
            break;
        case 'S':
            step = wizard.PageDone(PageResult::Stay);
            break;
        case 'G':
            step = wizard.PageDone(PageResult::Next);
            break;
        }
        // Labels a failure with the case name, the action's index counting from 0, and its letter,
        // for example "all pages, action 3 'D'".
        const std::string where = name + ", action " + std::to_string(n++) + " '" + a.what + "'";
        EXPECT_EQ(step, a.step) << where;
        EXPECT_EQ(wizard.Current().page, a.page) << where;
        EXPECT_EQ(wizard.Buttons(), a.buttons) << where;
    }
}

// The second constructor argument is the preview flag that ShortWizards sets per case. Here it is
// false, so the main page offers Create.
TEST(StubWizardFlowTest, NavigationThroughEveryPage) {
    CStubWizard wizard(Settings(true, true, true), false);
    // Before any action the wizard stands on Welcome, the first page, so Back starts disabled.
    EXPECT_EQ(wizard.Buttons(), kFirst);
    // While a check or a write runs, Next and Back return Stay and the buttons stay busy. Only
    // PageDone ends that state. PageDone(Stay) re-shows the same page with its buttons back, while
    // PageDone(Next) either moves on or, on Main, asks for the post action.
    Play(wizard,
         {
             {'N', StubStep::ShowPage, P::License, kLicenseOpen},
             // Not accepted: Next does nothing.
             {'N', StubStep::Stay, P::License, kLicenseOpen},
             {'A', StubStep::Stay, P::License, kMiddle},
             {'D', StubStep::Stay, P::License, kLicenseOpen},
             {'A', StubStep::Stay, P::License, kMiddle},
             {'B', StubStep::ShowPage, P::Welcome, kFirst},
             // Going back and forth keeps the licence choice.
             {'N', StubStep::ShowPage, P::License, kMiddle},
             {'N', StubStep::ShowPage, P::Update, kMiddle},
             // The check runs with the buttons disabled; a failed check stays.
             {'N', StubStep::CheckForUpdates, P::Update, kBusy},
             {'N', StubStep::Stay, P::Update, kBusy},
             {'B', StubStep::Stay, P::Update, kBusy},
             {'S', StubStep::ShowPage, P::Update, kMiddle},
             {'N', StubStep::CheckForUpdates, P::Update, kBusy},
             {'G', StubStep::ShowPage, P::Main, kCreate},
             // A write refused or failed stays; a write that succeeded runs the
             // post action and stays too, ready for another write.
             {'N', StubStep::WriteImage, P::Main, kBusyCreate},
             {'S', StubStep::ShowPage, P::Main, kCreate},
             {'N', StubStep::WriteImage, P::Main, kBusyCreate},
             {'G', StubStep::RunPostAction, P::Main, kCreate},
             {'N', StubStep::WriteImage, P::Main, kBusyCreate},
             {'G', StubStep::RunPostAction, P::Main, kCreate},
             {'B', StubStep::ShowPage, P::Update, kMiddle},
             // Without the check the update page simply goes on.
             {'U', StubStep::Stay, P::Update, kMiddle},
             {'N', StubStep::ShowPage, P::Main, kCreate},
             // A page's answer without work under way changes nothing.
             {'G', StubStep::Stay, P::Main, kCreate},
         },
         "all pages");
}

// Each case gets a fresh wizard built from its own settings and preview flag. When a page is the
// only page or the first page, Back is disabled on it, as the main-only and forced-update cases
// show.
TEST(StubWizardFlowTest, ShortWizards) {
    struct Case {
        const char* name;
        CSelfExeSettings settings;
        bool preview;
        std::vector<Action> actions;
    } cases[] = {
        {"main page only: Back is disabled from the start",
         Settings(false, false, false),
         false,
         {{'B', StubStep::Stay, P::Main, {false, true, true, NextLabel::Create}},
          {'N', StubStep::WriteImage, P::Main, kBusyCreate},
          {'G', StubStep::RunPostAction, P::Main, {false, true, true, NextLabel::Create}}}},
        {"welcome and licence: Next on the licence page leads to Create",
         Settings(true, true, false),
         false,
         {{'N', StubStep::ShowPage, P::License, kLicenseOpen},
          {'A', StubStep::Stay, P::License, kMiddle},
          {'N', StubStep::ShowPage, P::Main, kCreate}}},
        {"preview: the last button reads Preview and cannot be pressed",
         Settings(true, false, false),
         true,
         {{'N', StubStep::ShowPage, P::Main, {true, false, true, NextLabel::Preview}},
          {'N', StubStep::Stay, P::Main, {true, false, true, NextLabel::Preview}},
          {'B', StubStep::ShowPage, P::Welcome, kFirst}}},
        {"forced connection: the check box cannot be cleared",
         Settings(false, false, true, true),
         false,
         {{'U', StubStep::Stay, P::Update, kFirst},
          {'N', StubStep::CheckForUpdates, P::Update, kBusy},
          {'S', StubStep::ShowPage, P::Update, kFirst}}},
    };
    for (const Case& c : cases) {
        CStubWizard wizard(c.settings, c.preview);
        Play(wizard, c.actions, c.name);
    }
}

// The update page's box is shown and starts checked. With FORCECONNECTION it is hidden, and
// SetUpdateCheck(false) leaves it checked, so the check always runs on Next.
TEST(StubWizardFlowTest, UpdateCheckBox) {
    CStubWizard plain(Settings(false, false, true), false);
    EXPECT_TRUE(plain.UpdateCheckShown());
    EXPECT_TRUE(plain.UpdateCheckChecked());
    plain.SetUpdateCheck(false);
    EXPECT_FALSE(plain.UpdateCheckChecked());

    CStubWizard forced(Settings(false, false, true, true), false);
    EXPECT_FALSE(forced.UpdateCheckShown());
    forced.SetUpdateCheck(false);
    EXPECT_TRUE(forced.UpdateCheckChecked());
}

// CancelQuestion takes its text from whichever string table is installed. The test installs the
// stub's table first and puts the other table back afterwards, so later tests see their usual
// texts.
TEST(StubWizardFlowTest, CancelQuestionIsTheStubsText) {
    CStringTable::Install(SkerrowStringTable());
    EXPECT_EQ(CStubWizard::CancelQuestion(), "This will exit the Skerrow. Do you want to continue?");
    CStringTable::Install(DravelonStringTable());
}

} // namespace
