// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/terminalwizard.h"

#include "core/frontend/uitext.h"
#include "core/image/imagefile.h"
#include "core/ops/operationrunner.h"
#include "core/wizard/postaction.h"
#include "core/wizard/stubimage.h"
#include "core/wizard/stubmessages.h"
#include "core/wizard/stubwritestep.h"
#include "core/wizard/updatecheck.h"
#include "platform/interrupt.h"
#include "platform/terminal.h"

#include <charconv>
#include <sstream>

namespace {

// Used when the width is unknown or too narrow; Width subtracts one from it as well.
constexpr std::size_t kDefaultWidth = 80;

std::string Label(int number) {
    return AccessKeyLabel(UiTextNumber(number), 0);
}

// Both marks have the same width, so the labels after them line up.
std::string Mark(bool on) {
    return on ? "[x] " : "[ ] ";
}

} // namespace

// m_streams is copied from streams before m_ui moves it away. This relies on m_streams being
// declared before m_ui; swapping them would copy a moved-from value.
TerminalWizard::TerminalWizard(TerminalStreams streams, CImageFile& image, platform::DeviceSystem& system,
                               SessionControl& session, UpdateSource& updates)
    : m_streams(streams), m_ui(std::move(streams)), m_image(image), m_session(session), m_updates(updates),
      m_wizard(image.Settings(), IsPreviewImage(image)), m_drives(system) {}

// One column is kept free. For example, 100 columns give 99. Twenty or fewer columns, or no width
// source, give 79.
std::size_t TerminalWizard::Width() const {
    const int columns = m_streams.columns ? m_streams.columns() : 0;
    return columns > 20 ? static_cast<std::size_t>(columns) - 1 : kDefaultWidth - 1;
}

void TerminalWizard::Write(const std::string& text) {
    (void)platform::WriteAll(m_streams.output, text);
}

// Each input line is wrapped on its own. Runs of blanks, including leading indentation, shrink to
// single spaces, and an empty input line stays an empty line.
std::string TerminalWizard::Wrap(const std::string& text, std::size_t width) {
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!first) {
            out.push_back('\n');
        }
        first = false;
        std::size_t column = 0;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            // With width 7, "aaa bbb ccc" gives "aaa bbb\nccc". After "bbb" the column is 7, and
            // 7+1+3 = 11 > 7 breaks before "ccc". A too-long word at column 0 is never broken.
            if (column > 0 && column + 1 + word.size() > width) {
                out.push_back('\n');
                column = 0;
            } else if (column > 0) {
                out.push_back(' ');
                ++column;
            }
            out += word;
            column += word.size();
        }
    }
    // getline drops the final line feed, so it is put back to keep the text's own ending.
    if (!text.empty() && text.back() == '\n') {
        out.push_back('\n');
    }
    return out;
}

// Only the first page is shown here. Later pages are shown by the choices' actions through Step,
// and the loop ends at the first exit code.
int TerminalWizard::Run() {
    std::optional<int> exit = Step(StubStep::ShowPage);
    while (!exit) {
        exit = AskForChoice(Choices());
    }
    return *exit;
}

void TerminalWizard::ShowPage() {
    const StubPageEntry& page = m_wizard.Current();
    const StubPageTexts texts = PageTexts(page.page, m_image);
    const std::size_t width = Width();
    std::string out = "\n" + std::string(width, '=') + "\n";
    out += m_image.Settings().PRODUCTNAME + "\n\n";
    out += Wrap(texts.heading1, width) + "\n";
    if (!texts.heading2.empty()) {
        out += Wrap(texts.heading2, width) + "\n";
    }
    out += std::string(width, '-') + "\n";
    // A text ending in an empty tag (a main text without a description) would
    // leave blank lines before the choices.
    std::string text = Wrap(texts.text, width);
    // If the text is only blanks and line feeds, find_last_not_of gives npos, npos + 1 wraps to 0,
    // and the whole text is erased.
    text.erase(text.find_last_not_of(" \n") + 1);
    out += text + "\n";
    if (page.page == StubPage::Main) {
        // Drives come and go while the other pages are read, and a write
        // changes what a disk shows.
        m_drives.Fill(m_ui, m_image.Settings());
        out += "\n" + UiTextNumber(kMsgDriveListTitle) + "\n";
        if (m_drives.Items().empty()) {
            out += "  " + UiTextNumber(kMsgNoDrive) + "\n";
        }
    }
    Write(out);
}

// The list is rebuilt for every prompt, so marks and drive rows show the current state. The
// lambdas capture this (and a drive index), so they must not outlive the wizard.
std::vector<TerminalWizard::Choice> TerminalWizard::Choices() {
    std::vector<Choice> choices;
    switch (m_wizard.Current().page) {
    case StubPage::License:
        choices.push_back({Mark(m_wizard.LicenseAccepted()) + Label(kLabelAccept), [this] {
                               m_wizard.SetLicenseAccepted(true);
                               return std::optional<int>();
                           }});
        choices.push_back({Mark(!m_wizard.LicenseAccepted()) + Label(kLabelDecline), [this] {
                               m_wizard.SetLicenseAccepted(false);
                               return std::optional<int>();
                           }});
        break;
    case StubPage::Update:
        if (m_wizard.UpdateCheckShown()) {
            choices.push_back({Mark(m_wizard.UpdateCheckChecked()) + Label(kLabelCheckUpdates), [this] {
                                   m_wizard.SetUpdateCheck(!m_wizard.UpdateCheckChecked());
                                   return std::optional<int>();
                               }});
        }
        break;
    case StubPage::Main:
        for (std::size_t i = 0; i < m_drives.Items().size(); ++i) {
            const StubDriveItem& item = m_drives.Items()[i];
            // The selected drive gets "(*)", and each row is indented by the item's own indent.
            choices.push_back({std::string(m_drives.Selected() == i ? "(*) " : "( ) ") +
                                   std::string(static_cast<std::size_t>(item.indent), ' ') + item.text,
                               [this, i] {
                                   m_drives.Select(i);
                                   return std::optional<int>();
                               }});
        }
        // After a refresh only the menu is printed again, rebuilt from the new drive list; the
        // page text is not repeated.
        choices.push_back({Label(kLabelRefresh), [this] {
                               m_drives.Fill(m_ui, m_image.Settings());
                               return std::optional<int>();
                           }});
        break;
    case StubPage::Welcome:
        break;
    }
    const StubButtons buttons = m_wizard.Buttons();
    if (buttons.back) {
        // Back and Next hand the wizard's answer to Step, so a page change, an update check or a
        // write happens right from the menu.
        choices.push_back({Label(kLabelBack), [this] { return Step(m_wizard.Back()); }});
    }
    if (buttons.next) {
        const int label = buttons.nextLabel == NextLabel::Next ? kLabelNext : kLabelCreate;
        choices.push_back({Label(label), [this] { return Step(m_wizard.Next()); }});
    }
    // The About choice exists only when the image has a window title.
    if (!m_image.Settings().WINDOWTITLE.empty()) {
        choices.push_back(
            {AccessKeyLabel(UiTextNumber(kLabelAboutItem, m_image.Settings().WINDOWTITLE), 0), [this] {
                 ShowAbout();
                 return std::optional<int>();
             }});
    }
    // Cancel is always the last number.
    choices.push_back({Label(kLabelCancel), [this] { return Cancel(); }});
    return choices;
}

// Each choice is numbered from 1. A blank answer prompts again silently; anything else that is not
// a number in range prints the repeat note.
std::optional<int> TerminalWizard::AskForChoice(const std::vector<Choice>& choices) {
    std::string menu = "\n";
    for (std::size_t i = 0; i < choices.size(); ++i) {
        menu += "  " + std::to_string(i + 1) + ") " + choices[i].label + "\n";
    }
    Write(menu);
    for (;;) {
        Write(UiTextNumber(kMsgChoicePrompt, static_cast<int>(choices.size())) + " ");
        std::string line;
        const platform::ReadLineResult result =
            platform::ReadLine(m_streams.input, line, [] { return platform::InterruptPending(); });
        if (result == platform::ReadLineResult::Interrupted) {
            // At the menu, Ctrl-C is consumed and leads to the cancel question rather than ending
            // at once.
            platform::TakeInterrupt();
            Write("\n");
            return Cancel();
        }
        if (result != platform::ReadLineResult::Line) {
            // Nobody is left to choose: the wizard ends as after Cancel.
            Write("\n");
            return 0;
        }
        // Leading and trailing blanks and a carriage return are ignored. For example, " 3 \r" with
        // 4 choices selects choices[2].
        const std::size_t start = line.find_first_not_of(" \t\r");
        const std::size_t end = line.find_last_not_of(" \t\r");
        if (start == std::string::npos) {
            continue;
        }
        std::size_t number = 0;
        const char* first = line.data() + start;
        const char* last = line.data() + end + 1;
        const auto parsed = std::from_chars(first, last, number);
        // Requiring ptr == last rejects answers such as "2x"; 0 and numbers above the count fail
        // the range test.
        if (parsed.ec == std::errc() && parsed.ptr == last && number >= 1 && number <= choices.size()) {
            return choices[number - 1].act();
        }
        Write(UiTextNumber(kMsgChoiceRepeat, static_cast<int>(choices.size())) + "\n");
    }
}

// Update checks and writes report back through PageDone, which yields the next step. The loop ends
// only with Stay, ShowPage or a post action's exit code.
std::optional<int> TerminalWizard::Step(StubStep step) {
    for (;;) {
        switch (step) {
        case StubStep::Stay:
            return std::nullopt;
        case StubStep::ShowPage:
            ShowPage();
            return std::nullopt;
        case StubStep::CheckForUpdates:
            step = m_wizard.PageDone(CheckForUpdates());
            break;
        case StubStep::WriteImage: {
            const bool written = RunStubWriteStep(m_ui, m_image, m_drives,
                                                  [this](Operation& operation, const OperationOptions& o) {
                                                      OperationRunner runner(operation, m_ui, o);
                                                      return runner.Run();
                                                  });
            // A write that did not complete keeps the user on the same page.
            step = m_wizard.PageDone(written ? PageResult::Next : PageResult::Stay);
            break;
        }
        case StubStep::RunPostAction:
            // When the post action gives no exit code, the wizard goes on and shows its current
            // page again.
            if (const std::optional<int> exit =
                    RunPostAction(m_image.Settings().SESSIONRESTART, m_ui, m_session)) {
                return exit;
            }
            step = StubStep::ShowPage;
            break;
        }
    }
}

// A Yes ends the wizard with 0. A No, including the No given without a terminal, returns to the
// menu.
std::optional<int> TerminalWizard::Cancel() {
    if (m_ui.AskYesNo(CStubWizard::CancelQuestion())) {
        return 0;
    }
    return std::nullopt;
}

// The messages and the offer are printed, and the page result from the check is passed back to the
// wizard through Step.
PageResult TerminalWizard::CheckForUpdates() {
    // The terminal has nothing else to do meanwhile: the check runs here, within
    // the source's time limits.
    const UpdateOutcome outcome = RunUpdateCheck(m_updates, m_image.Settings());
    switch (outcome.kind) {
    case UpdateOutcome::Kind::Failed:
        m_ui.ShowMessage(outcome.message, MessageIcon::Error);
        break;
    case UpdateOutcome::Kind::NoUpdate:
        m_ui.ShowMessage(outcome.message, MessageIcon::Information);
        break;
    case UpdateOutcome::Kind::Available: {
        const UpdateOffer& offer = outcome.offer;
        const std::size_t width = Width();
        std::string out = "\n" + std::string(width, '-') + "\n";
        // The built-in labels stand in wherever the offer leaves its title or link text empty.
        out += (offer.title.empty() ? UiTextNumber(kLabelUpdateAvailable) : offer.title) + "\n\n";
        out += Wrap(offer.information, width) + "\n";
        if (!offer.linkAddress.empty()) {
            out += (offer.linkText.empty() ? UiTextNumber(kLabelDownload) : offer.linkText) + ": " +
                   offer.linkAddress + "\n";
        }
        out += std::string(width, '-') + "\n";
        Write(out);
        break;
    }
    }
    return outcome.page;
}

void TerminalWizard::ShowAbout() {
    const StubAboutTexts about = AboutTexts(m_image);
    const std::size_t width = Width();
    std::string out = "\n" + std::string(width, '-') + "\n" + about.title + "\n\n";
    out += about.product + "\n" + about.releaseDate + "\n\n" + Wrap(about.text, width) + "\n";
    if (!about.websiteText.empty()) {
        out += about.websiteText;
        // The address is added in angle brackets only when it differs from the shown text, so it
        // is not printed twice.
        if (about.websiteUrl != about.websiteText) {
            out += " <" + about.websiteUrl + ">";
        }
        out += "\n";
    }
    out += std::string(width, '-') + "\n";
    Write(out);
}
