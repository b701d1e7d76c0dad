// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

class CImageFile;
class CSelfExeSettings;

// The pages of the stub's wizard, in the only order in which they can appear.
enum class StubPage {
    Welcome, // the picture and a greeting; fills the whole page area
    License, // the licence agreement, which must be accepted to go on
    Update,  // the offer to look for a newer version of the file
    Main,    // the drive list and the write; always present, always last
};

struct StubPageEntry {
    StubPage page = StubPage::Main;
    // A framed page has the white band with its two headings at the top and
    // leaves a strip above the buttons for the product name.
    bool framed = true;
    bool operator==(const StubPageEntry&) const = default;
};

// The pages the settings switch on, in display order.
std::vector<StubPageEntry> StubWizardPages(const CSelfExeSettings& settings);

// What a page shows, its tags replaced with the image's facts (a preview, which
// has no image data, shows them unexpanded). Line breaks are single line feeds;
// blanks and line breaks at the end are left out.
struct StubPageTexts {
    std::string heading1; // the welcome page's only heading
    std::string heading2; // empty for the welcome page
    std::string text;
};
StubPageTexts PageTexts(StubPage page, const CImageFile& image);

// The about box's texts.
struct StubAboutTexts {
    std::string title;   // the window title, also the menu item's text
    std::string product; // "Skerrow 1.3.1"
    std::string releaseDate;
    std::string text;        // expanded
    std::string websiteText; // the link's text
    std::string websiteUrl;  // where it leads
};
StubAboutTexts AboutTexts(const CImageFile& image);

// A text of the settings as a display shows it: CR LF pairs (and lone CRs)
// become line feeds.
std::string DisplayText(const std::string& text);

// A label with a "&" before its access key ("I &accept ...", "&&" for a "&")
// in a toolkit's own form: the access key marked with `mark`, or left unmarked
// when `mark` is 0.
std::string AccessKeyLabel(const std::string& label, char mark);
