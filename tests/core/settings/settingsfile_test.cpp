// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/selfexesettings.h"
#include "settingstestutil.h"
#include "support/tempdir.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The file is read as raw bytes so that CR LF pairs reach the comparisons unchanged.
std::string FileText(const std::string& path) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A default record is written, and the test checks the exact bytes at both ends and selected
// members in between. It also checks the order of every element and the line endings, and that
// reading the file back gives the same record.
TEST(SettingsFileTest, DefaultRecordFileLayout) {
    TempDir dir;
    CSelfExeSettings written;
    written.FilePath = dir.File("default.ssf");
    CErrorInfo error;
    ASSERT_EQ(written.WriteSettingsFile(error), 0) << error.Text;
    std::string text = FileText(written.FilePath);

    // The head stops inside the welcome text, which holds a CR LF pair of its own; the rest of
    // that text is not fixed here.
    const std::string head =
        "<?xml version=\"1.0\"?>\r\n"
        "<SELFEXESET version=\"004\">\r\n"
        "<WINDOWS>\r\n"
        "<ALPHABLENDING>0</ALPHABLENDING>\r\n"
        "<LOGICALDRIVES>1</LOGICALDRIVES>\r\n"
        "<PHYSICALDRIVES>1</PHYSICALDRIVES>\r\n"
        "<LOGICALDRIVESTAGS>#DRIVETYPE# [#DRIVELETTER#]</LOGICALDRIVESTAGS>\r\n"
        "<PHYSICALDRIVESTAGS>#DRIVETYPE# [#DRIVELETTERS#] [#DRIVESIZE#]</PHYSICALDRIVESTAGS>\r\n"
        "<CUSTOMPICTURE>0</CUSTOMPICTURE>\r\n"
        "<PICTUREPATH/>\r\n"
        "</WINDOWS>\r\n"
        "<WELCOMEWINDOW>\r\n"
        "<DISPLAYWINDOW>1</DISPLAYWINDOW>\r\n"
        "<WINDOWHEADING>Welcome to the Skerrow wizard that will guide you in creating your "
        "disk.</WINDOWHEADING>\r\n"
        "<WINDOWTEXT>This file was created on #CREATIONDATE# and contains a "
        "#UNCOMPRESSEDSIZE# image file.\r\n\r\nPlease remember";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail = "<OPTIONS>\r\n"
                             "<WINVERFAILEXECUTE>0</WINVERFAILEXECUTE>\r\n"
                             "<EXECUTIONLEVEL>0</EXECUTIONLEVEL>\r\n"
                             "<CONFIRMOVERWRITE>1</CONFIRMOVERWRITE>\r\n"
                             "<INFORMSUCCESS>1</INFORMSUCCESS>\r\n"
                             "<WARNDRIVETYPE>1</WARNDRIVETYPE>\r\n"
                             "<WARNSECTORS>0</WARNSECTORS>\r\n"
                             "<PROTECTCDRIVE>1</PROTECTCDRIVE>\r\n"
                             "<PLAYSOUND>1</PLAYSOUND>\r\n"
                             "<SESSIONRESTART>0</SESSIONRESTART>\r\n"
                             "<FLOPPYSCANMEDIA>0</FLOPPYSCANMEDIA>\r\n"
                             "<FLOPPYVERIFYWRITE>0</FLOPPYVERIFYWRITE>\r\n"
                             "<FLOPPYFORMATDISK>0</FLOPPYFORMATDISK>\r\n"
                             "<FLOPPYRECREATEBAD>0</FLOPPYRECREATEBAD>\r\n"
                             "</OPTIONS>\r\n"
                             "</SELFEXESET>\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // These use find rather than a fixed offset, since the groups between head and tail are only
    // checked by their order below.
    EXPECT_NE(text.find("<MAINWINDOW>\r\n<WINDOWHEADING1>Create Disk</WINDOWHEADING1>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("<INFOURL>https://updates.example.org/updateinfo.cgi</INFOURL>\r\n"),
              std::string::npos);

    // All 46 members in the listed order, each group around its members.
    const std::vector<std::string> expected = {
        "SELFEXESET",       "WINDOWS",           "ALPHABLENDING",      "LOGICALDRIVES",
        "PHYSICALDRIVES",   "LOGICALDRIVESTAGS", "PHYSICALDRIVESTAGS", "CUSTOMPICTURE",
        "PICTUREPATH",      "WELCOMEWINDOW",     "DISPLAYWINDOW",      "WINDOWHEADING",
        "WINDOWTEXT",       "LICENSEWINDOW",     "DISPLAYWINDOW",      "WINDOWHEADING1",
        "WINDOWHEADING2",   "WINDOWTEXT",        "UPDATEWINDOW",       "DISPLAYWINDOW",
        "WINDOWHEADING1",   "WINDOWHEADING2",    "WINDOWTEXT",         "FORCECONNECTION",
        "INFOURL",          "VERSION",           "MAINWINDOW",         "WINDOWHEADING1",
        "WINDOWHEADING2",   "WINDOWTEXT",        "ABOUTBOX",           "PRODUCTNAME",
        "PRODUCTVERSION",   "RELEASEDATE",       "WEBSITETEXT",        "WEBSITEURL",
        "WINDOWTITLE",      "WINDOWTEXT",        "CUSTOMPICTURE",      "PICTUREPATH",
        "OPTIONS",          "WINVERFAILEXECUTE", "EXECUTIONLEVEL",     "CONFIRMOVERWRITE",
        "INFORMSUCCESS",    "WARNDRIVETYPE",     "WARNSECTORS",        "PROTECTCDRIVE",
        "PLAYSOUND",        "SESSIONRESTART",    "FLOPPYSCANMEDIA",    "FLOPPYVERIFYWRITE",
        "FLOPPYFORMATDISK", "FLOPPYRECREATEBAD",
    };
    EXPECT_EQ(ElementNames(text), expected);
    // The count is one root, seven groups and 46 members, so a member added to the record but not
    // written would break both this count and the list above.
    EXPECT_EQ(expected.size(), 1u + 7u + 46u);

    // Every line ends in CR LF; a bare LF appears nowhere.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // Each element starts a line of its own.
    for (std::size_t at = text.find('<', 1); at != std::string::npos; at = text.find('<', at + 1)) {
        if (text[at + 1] != '/') {
            ASSERT_EQ(text.substr(at - 2, 2), "\r\n") << text.substr(at, 30);
        }
    }

    CSelfExeSettings read;
    read.FilePath = written.FilePath;
    // Passing true turns on the picture check. The default record passes it because its about-box
    // path is empty and its window picture is not in use.
    ASSERT_EQ(read.ReadSettingsFile(true, error), 0) << error.Text;
    EXPECT_EQ(read, written);
    // The CR LF pair inside a value survives writing and reading, not only the ones between
    // elements.
    EXPECT_NE(read.WELCOMEWINDOW_WINDOWTEXT.find("image file.\r\n\r\nPlease"), std::string::npos);
}

// Every member holds a distinct value, so a value read into a neighbour's member makes the two
// records differ.
TEST(SettingsFileTest, EveryMemberReadsBackIntoItsOwnPlace) {
    TempDir dir;
    CSelfExeSettings written = DistinctSettings();
    written.FilePath = dir.File("distinct.ssf");
    CErrorInfo error;
    ASSERT_EQ(written.WriteSettingsFile(error), 0) << error.Text;
    std::string text = FileText(written.FilePath);
    // The value -1 is written in its unsigned 32-bit form and read back as -1.
    EXPECT_NE(text.find("<WINVERFAILEXECUTE>4294967295</WINVERFAILEXECUTE>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<SESSIONRESTART>9</SESSIONRESTART>\r\n"), std::string::npos);
    // The three special characters are escaped, while the CR LF pair and the trailing space inside
    // the value are written as they are.
    EXPECT_NE(text.find("<VERSION>text 12 &lt;&amp;&gt;\r\nsecond line </VERSION>\r\n"), std::string::npos);

    CSelfExeSettings read;
    read.FilePath = written.FilePath;
    ASSERT_EQ(read.ReadSettingsFile(false, error), 0) << error.Text;
    EXPECT_EQ(read, written);
    EXPECT_EQ(read.WINVERFAILEXECUTE, -1);
    EXPECT_EQ(read.SESSIONRESTART, 9);
}

// Version attributes from 001 to 004 are accepted. A higher one, here 005 or 100, makes
// ReadSettingsFile return -5 with a message naming the file.
TEST(SettingsFileTest, VersionsUpToFourAreRead) {
    TempDir dir;
    CSelfExeSettings source = DistinctSettings();
    source.FilePath = dir.File("v.ssf");
    const std::string text = source.SettingsFileText();
    struct Case {
        const char* version;
        int result;
    };
    // Each case rewrites the same text with only the version attribute changed, so any other
    // difference in the result comes from the version.
    for (const Case c : {Case{"004", 0}, Case{"001", 0}, Case{"005", -5}, Case{"100", -5}}) {
        SCOPED_TRACE(c.version);
        std::string changed = text;
        ReplaceOnce(changed, "version=\"004\"", std::string("version=\"") + c.version + "\"");
        WriteWholeFile(source.FilePath, changed);
        CSelfExeSettings read;
        read.FilePath = source.FilePath;
        CErrorInfo error;
        EXPECT_EQ(read.ReadSettingsFile(false, error), c.result);
        if (c.result == 0) {
            EXPECT_EQ(read, source);
        } else {
            EXPECT_EQ(error.Text,
                      "The file " + source.FilePath +
                          " was created with a newer version of Dravelon.\nPlease download the new "
                          "version to open the file.");
        }
    }
}

// Each group is found wherever it stands in the file, but inside a group each member is looked for
// after the one before it.
TEST(SettingsFileTest, GroupsMayComeInAnyOrderButMembersMayNot) {
    TempDir dir;
    CSelfExeSettings source = DistinctSettings();
    source.FilePath = dir.File("order.ssf");
    const std::string text = source.SettingsFileText();

    // OPTIONS moved in front of WINDOWS: the same values.
    std::size_t optionsStart = text.find("<OPTIONS>");
    // 12 is the length of "</OPTIONS>\r\n", so the cut takes the whole group together with its
    // line ending.
    std::size_t optionsEnd = text.find("</OPTIONS>\r\n") + 12;
    std::string options = text.substr(optionsStart, optionsEnd - optionsStart);
    std::string reordered = text;
    reordered.erase(optionsStart, options.size());
    // Inserting before WINDOWS puts OPTIONS right after the root's start tag.
    reordered.insert(reordered.find("<WINDOWS>"), options);
    ASSERT_NE(reordered, text);
    WriteWholeFile(source.FilePath, reordered);
    CSelfExeSettings read;
    read.FilePath = source.FilePath;
    CErrorInfo error;
    ASSERT_EQ(read.ReadSettingsFile(false, error), 0) << error.Text;
    EXPECT_EQ(read, source);

    // LOGICALDRIVES written before ALPHABLENDING: after ALPHABLENDING is found,
    // LOGICALDRIVES is looked for after it and is not there.
    std::string swapped = text;
    std::string alpha = "<ALPHABLENDING>100</ALPHABLENDING>\r\n";
    std::string logical = "<LOGICALDRIVES>101</LOGICALDRIVES>\r\n";
    // ALPHABLENDING is 100 and LOGICALDRIVES is 101 because DistinctSettings numbers the members
    // in this order.
    ReplaceOnce(swapped, alpha + logical, logical + alpha);
    ASSERT_NE(swapped, text);
    WriteWholeFile(source.FilePath, swapped);
    CSelfExeSettings fresh;
    fresh.FilePath = source.FilePath;
    ASSERT_EQ(fresh.ReadSettingsFile(false, error), 0) << error.Text;
    EXPECT_EQ(fresh.ALPHABLENDING, 100);
    // LOGICALDRIVES is not found after ALPHABLENDING, so it keeps the default of 1. PHYSICALDRIVES
    // is still found, so one missing member does not stop the rest of its group.
    EXPECT_EQ(fresh.LOGICALDRIVES, 1); // kept its value
    EXPECT_EQ(fresh.PHYSICALDRIVES, 102);
}

// A read only overwrites the members the file contains. All others keep what the object held
// before the read, here the values from DistinctSettings.
TEST(SettingsFileTest, ReadingDoesNotResetAndNumbersAreReadLikeAtol) {
    TempDir dir;
    std::string path = dir.File("partial.ssf");
    WriteWholeFile(path, "<?xml version=\"1.0\"?>\r\n<SELFEXESET version=\"004\">\r\n<OPTIONS>\r\n"
                         "<WINVERFAILEXECUTE>96 bits</WINVERFAILEXECUTE>\r\n<PLAYSOUND>off</PLAYSOUND>\r\n"
                         "</OPTIONS>\r\n</SELFEXESET>\r\n");
    CSelfExeSettings read = DistinctSettings();
    CSelfExeSettings expected = read;
    read.FilePath = path;
    expected.FilePath = path;
    // "96 bits" reads as its leading digits, 96, and "off", which has none, reads as 0.
    expected.WINVERFAILEXECUTE = 96;
    expected.PLAYSOUND = 0;
    CErrorInfo error;
    ASSERT_EQ(read.ReadSettingsFile(false, error), 0) << error.Text;
    EXPECT_EQ(read, expected);
}

// Text that is not XML, XML that is not closed, a different root element and an empty file all
// return -8 with the same message. A file that cannot be opened returns -1 instead.
TEST(SettingsFileTest, FilesThatAreNotSettingsAreRefused) {
    TempDir dir;
    std::string path = dir.File("bad.ssf");
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"not XML", "WINDOWS=1\r\nALPHABLENDING=0\r\n"},
        {"unclosed", "<?xml version=\"1.0\"?>\r\n<SELFEXESET version=\"004\">\r\n<WINDOWS>\r\n"},
        {"another root", "<?xml version=\"1.0\"?>\r\n<SELFEXESETTINGS version=\"003\"/>\r\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(path, c.content);
        CSelfExeSettings read;
        read.FilePath = path;
        CErrorInfo error;
        EXPECT_EQ(read.ReadSettingsFile(false, error), -8);
        EXPECT_EQ(error.Text, "The file " + path + " is not a valid settings file.");
    }

    CSelfExeSettings read;
    read.FilePath = dir.File("missing.ssf");
    CErrorInfo error;
    EXPECT_EQ(read.ReadSettingsFile(false, error), -1);
    // Only the start of the message is fixed; whatever follows the blank line is not compared.
    EXPECT_EQ(error.Text.rfind("Failed to open " + read.FilePath + ".\n\n", 0), 0u) << error.Text;
}

// The window picture is opened only when WINDOWS_CUSTOMPICTURE is set. The about-box picture is
// opened whenever its path is not empty, whatever ABOUTBOX_CUSTOMPICTURE says. These failures
// return -6 and -7.
TEST(SettingsFileTest, PictureCheckOpensOnlyThePicturesInUse) {
    TempDir dir;
    // Two bytes are enough for this file to pass the check.
    WriteWholeFile(dir.File("there.bmp"), std::string("BM"));
    const std::string there = dir.File("there.bmp");
    const std::string missing = dir.File("missing.bmp");
    struct Case {
        const char* name;
        std::int32_t windowsCustom;
        std::string windowsPath;
        std::int32_t aboutCustom;
        std::string aboutPath;
        int result;
        std::string failingPath;
    };
    const Case cases[] = {
        {"both there", 1, there, 1, there, 0, ""},
        {"windows picture missing", 1, missing, 0, "", -6, missing},
        {"windows picture missing but not used", 0, missing, 0, "", 0, ""},
        {"about picture missing although not used", 0, "", 0, missing, -7, missing},
        {"about picture missing", 0, "", 1, missing, -7, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelfExeSettings source;
        source.FilePath = dir.File("pictures.ssf");
        source.WINDOWS_CUSTOMPICTURE = c.windowsCustom;
        source.WINDOWS_PICTUREPATH = c.windowsPath;
        source.ABOUTBOX_CUSTOMPICTURE = c.aboutCustom;
        source.ABOUTBOX_PICTUREPATH = c.aboutPath;
        CErrorInfo error;
        ASSERT_EQ(source.WriteSettingsFile(error), 0) << error.Text;

        CSelfExeSettings unchecked;
        unchecked.FilePath = source.FilePath;
        // Without the check, each of these files reads successfully, whatever its pictures.
        EXPECT_EQ(unchecked.ReadSettingsFile(false, error), 0);

        CSelfExeSettings checked;
        checked.FilePath = source.FilePath;
        EXPECT_EQ(checked.ReadSettingsFile(true, error), c.result);
        if (c.result != 0) {
            EXPECT_EQ(error.Text.rfind("Failed to open " + c.failingPath + ".", 0), 0u) << error.Text;
        }
    }
}

// A path that cannot be created returns -1. A file that opens but cannot take the data returns -3,
// which /dev/full gives because every write to it fails.
TEST(SettingsFileTest, WriteFailuresAreReported) {
    TempDir dir;
    CSelfExeSettings settings;
    CErrorInfo error;
    settings.FilePath = dir.File("no/such/folder.ssf");
    EXPECT_EQ(settings.WriteSettingsFile(error), -1);
    EXPECT_EQ(error.Text.rfind("Failed to open " + settings.FilePath + ".\n\n", 0), 0u) << error.Text;

    settings.FilePath = "/dev/full";
    EXPECT_EQ(settings.WriteSettingsFile(error), -3);
    EXPECT_EQ(error.Text.rfind("Failed to write to /dev/full.\n\n", 0), 0u) << error.Text;
}

// A write that fails half way (here: the file size limit, as a full disk would)
// leaves the settings the user had, and no stray file beside them.
TEST(SettingsFileTest, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    CSelfExeSettings settings;
    CErrorInfo error;
    settings.FilePath = dir.File("kept.ssf");
    ASSERT_EQ(settings.WriteSettingsFile(error), 0) << error.Text;
    std::vector<std::uint8_t> before = ReadWholeFile(settings.FilePath);

    // 100000 characters take the file well past the 16384-byte limit set below.
    settings.ABOUTBOX_WINDOWTEXT = std::string(100000, 'x');
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 16384;
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
    // test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    int result = settings.WriteSettingsFile(error);
    // The limit and the handler are restored before any expectation runs, so later tests run
    // without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -3);
    // The file on disk must still hold the bytes of the first, successful write.
    EXPECT_EQ(ReadWholeFile(settings.FilePath), before);
    // Exactly one entry is left in the directory, so any temporary file the write used has been
    // removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// RefusesToRun is true when the class's bit is set in WINVERFAILEXECUTE. Class 0 has no bit and is
// never refused.
TEST(SettingsFileTest, OperatingSystemClassesThatAreRefused) {
    CSelfExeSettings settings;
    const std::uint32_t classes[] = {0, 0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x080, 0x100};
    struct Case {
        std::int32_t bits;
        std::vector<std::uint32_t> refused;
    };
    // 0x060 is 0x020 | 0x040 and refuses just those two classes. 0x001 refuses none of the listed
    // classes, and 0x1FF refuses every one except 0.
    const Case cases[] = {
        {0x060, {0x020, 0x040}},
        {0x001, {}},
        {0x000, {}},
        {0x1FF, {0x002, 0x004, 0x008, 0x010, 0x020, 0x040, 0x080, 0x100}},
    };
    for (const Case& c : cases) {
        settings.WINVERFAILEXECUTE = c.bits;
        for (std::uint32_t osClass : classes) {
            bool expected = std::find(c.refused.begin(), c.refused.end(), osClass) != c.refused.end();
            EXPECT_EQ(settings.RefusesToRun(osClass), expected) << std::hex << c.bits << " " << osClass;
        }
    }
}

} // namespace
