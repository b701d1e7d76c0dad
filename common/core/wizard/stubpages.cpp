// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/stubpages.h"

#include "core/drive/drivetext.h"
#include "core/image/imagefile.h"
#include "core/image/imagetags.h"

namespace {

// The text as shown. A text that ends in a tag with nothing to show (the main
// text without a description) would end in empty lines.
std::string Expanded(const std::string& text, const CImageFile& image) {
    // Tags are expanded first, then CR LF pairs become line feeds, and only then are trailing
    // blanks cut.
    std::string shown =
        DisplayText(ExpandImageTags(text, image.FileInfo(), image.Info(), image.Partitions()));
    // Only spaces and line feeds are cut, so tabs stay: "Hi\n\n " becomes "Hi". When the text is
    // all blanks, find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string is erased.
    shown.erase(shown.find_last_not_of(" \n") + 1);
    return shown;
}

} // namespace

// The order is fixed as Welcome, License, Update, Main, and only Welcome is unframed. Main is
// always appended, so the list is never empty and Main is always last, which CStubWizard relies on
// when it indexes the current page.
std::vector<StubPageEntry> StubWizardPages(const CSelfExeSettings& s) {
    std::vector<StubPageEntry> pages;
    if (s.WELCOMEWINDOW_DISPLAYWINDOW != 0) {
        pages.push_back({StubPage::Welcome, false});
    }
    if (s.LICENSEWINDOW_DISPLAYWINDOW != 0) {
        pages.push_back({StubPage::License, true});
    }
    if (s.UPDATEWINDOW_DISPLAYWINDOW != 0) {
        pages.push_back({StubPage::Update, true});
    }
    pages.push_back({StubPage::Main, true});
    return pages;
}

StubPageTexts PageTexts(StubPage page, const CImageFile& image) {
    const CSelfExeSettings& s = image.Settings();
    switch (page) {
    case StubPage::Welcome:
        // The welcome page takes the general WINDOWHEADING and leaves its second heading empty.
        return {Expanded(s.WINDOWHEADING, image), {}, Expanded(s.WELCOMEWINDOW_WINDOWTEXT, image)};
    case StubPage::License:
        return {Expanded(s.LICENSEWINDOW_WINDOWHEADING1, image),
                Expanded(s.LICENSEWINDOW_WINDOWHEADING2, image), Expanded(s.LICENSEWINDOW_WINDOWTEXT, image)};
    case StubPage::Update:
        return {Expanded(s.UPDATEWINDOW_WINDOWHEADING1, image),
                Expanded(s.UPDATEWINDOW_WINDOWHEADING2, image), Expanded(s.UPDATEWINDOW_WINDOWTEXT, image)};
    case StubPage::Main:
        break;
    }
    // Main and any value outside the enum reach this return.
    return {Expanded(s.MAINWINDOW_WINDOWHEADING1, image), Expanded(s.MAINWINDOW_WINDOWHEADING2, image),
            Expanded(s.MAINWINDOW_WINDOWTEXT, image)};
}

StubAboutTexts AboutTexts(const CImageFile& image) {
    const CSelfExeSettings& s = image.Settings();
    // The product is the name and version joined by one space. Only the about text is expanded;
    // the title, date and website texts are shown as stored.
    return {s.WINDOWTITLE, s.PRODUCTNAME + " " + s.PRODUCTVERSION,
            s.RELEASEDATE, Expanded(s.ABOUTBOX_WINDOWTEXT, image),
            s.WEBSITETEXT, s.WEBSITEURL};
}

std::string DisplayText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\r\nb" and "a\rb" both become "a\nb"; a lone "\n" is copied unchanged.
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string AccessKeyLabel(const std::string& label, char mark) {
    // With mark '_', "I &accept" becomes "I _accept", "A&&B" becomes "A&B" and "a_b" becomes
    // "a__b". With mark 0, "&Next >" becomes "Next >".
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '&') {
            // The toolkit's own mark character stands for itself.
            if (mark != 0 && label[i] == mark) {
                out.push_back(mark);
            }
            out.push_back(label[i]);
        } else if (i + 1 < label.size() && label[i + 1] == '&') {
            out.push_back('&');
            ++i;
        } else if (mark != 0 && i + 1 < label.size()) {
            out.push_back(mark);
        }
    }
    return out;
}
