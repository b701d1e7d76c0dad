// SPDX-License-Identifier: GPL-3.0-or-later
// What the stub's pages show.
#include "core/wizard/stubpages.h"

#include "core/image/imagefile.h"

#include <gtest/gtest.h>

namespace {

// Tags are replaced with the image's facts: #DRIVETYPE# becomes the drive type, and
// #UNCOMPRESSEDSIZE# becomes 3 * 1024 * 1024 bytes shown as 3.00 MB. The welcome page has no
// second heading, and its CRLF pairs become single line feeds.
TEST(StubPagesTest, TextsAreExpandedWithTheImagesFacts) {
    CImageFile image;
    image.FileInfo().UncompressedSize = 3 * 1024 * 1024;
    image.FileInfo().Description = "Rescue stick";
    image.Info().DRIVETYPE = "Removable Disk";
    CSelfExeSettings& s = image.Settings();
    s.MAINWINDOW_WINDOWHEADING1 = "Create #DRIVETYPE#";
    s.MAINWINDOW_WINDOWHEADING2 = "Pick one";
    s.WINDOWHEADING = "Hello";
    s.WELCOMEWINDOW_WINDOWTEXT = "Holds #UNCOMPRESSEDSIZE#.\r\n\r\nBye";

    const StubPageTexts main = PageTexts(StubPage::Main, image);
    EXPECT_EQ(main.heading1, "Create Removable Disk");
    EXPECT_EQ(main.heading2, "Pick one");
    // The default main text ends with the description.
    EXPECT_EQ(main.text, "1) Choose the disk drive to write the image file to.\n2) Click on the 'Create' "
                         "button.\n3) Wait for the process to finish.\n\nRescue stick");
    const StubPageTexts welcome = PageTexts(StubPage::Welcome, image);
    EXPECT_EQ(welcome.heading1, "Hello");
    EXPECT_EQ(welcome.heading2, "");
    EXPECT_EQ(welcome.text, "Holds 3.00 MB.\n\nBye");

    // Without a description the main text ends with its third line.
    image.FileInfo().Description.clear();
    EXPECT_EQ(PageTexts(StubPage::Main, image).text,
              "1) Choose the disk drive to write the image file to.\n2) "
              "Click on the 'Create' button.\n3) Wait for the process to "
              "finish.");

    // A preview has no image data: its tags stay as they are.
    image.FileInfo().UncompressedSize = 0;
    // An uncompressed size of 0 marks a preview, so even the drive-type tag stays unexpanded.
    EXPECT_EQ(PageTexts(StubPage::Main, image).heading1, "Create #DRIVETYPE#");
}

// A CRLF pair and a lone CR each become one LF; an LF already there is kept, and an empty string
// stays empty.
TEST(StubPagesTest, DisplayTextTurnsEveryLineBreakIntoALineFeed) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a\r\nb", "a\nb"}, {"a\r\n\r\nb", "a\n\nb"}, {"a\nb", "a\nb"}, {"a\rb", "a\nb"},
        {"a\r", "a\n"},     {"\r\n", "\n"},           {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayText(c.in), c.out) << c.in;
    }
}

// An `&` marks the access key: it becomes `mark`, or is dropped when mark is 0. `&&` stands for a
// literal `&`. A mark character already in the label is doubled, so "snake_case" becomes
// "snake__case". An `&` at the very end is dropped.
TEST(StubPagesTest, AccessKeysInTheToolkitsForm) {
    struct Case {
        std::string label;
        char mark;
        std::string out;
    } cases[] = {
        {"I &accept the terms", '_', "I _accept the terms"},
        {"I &accept the terms", 0, "I accept the terms"},
        {"Save && go", '_', "Save & go"},
        {"snake_case &x", '_', "snake__case _x"},
        {"trailing &", '_', "trailing "},
        {"< &Back", 0, "< Back"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessKeyLabel(c.label, c.mark), c.out) << c.label;
    }
}

} // namespace
