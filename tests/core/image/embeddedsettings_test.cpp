// SPDX-License-Identifier: GPL-3.0-or-later
#include "../settings/settingstestutil.h"
#include "core/errors/stringtable.h"
#include "core/image/embeddedsettings.h"
#include "core/image/imagecontainer.h"
#include "core/settings/selfexesettings.h"
#include "support/picturefixtures.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Bytes in front of the pictures, standing for the stub, data and info sections.
const std::string kFront(1000, 'f');

// The outcome of one call to WriteEmbeddedSettings: the file path, the region the writer reports
// for the section, and the bytes read back from disk, so tests can check the writer's report
// against the file.
struct Written {
    std::string path;
    FileRegion section;
    std::string text; // the section's bytes, read back independently
    std::string all;  // the whole file
};

// Writes kFront and then the embedded settings into a new file.
Written WriteImage(CSelfExeSettings& settings, const std::string& path, int expectedResult = 0,
                   CErrorInfo* errorOut = nullptr) {
    Written w;
    w.path = path;
    // The file starts as only the 1000 front bytes, so the pictures and the section land after
    // them and the tests can compute their offsets from kFront.size().
    WriteWholeFile(path, kFront);
    platform::File file;
    // Write access is needed: the read-only case in WriteFailuresNameTheirFile shows the writer
    // fails with a "Failed to write to" error without it.
    EXPECT_TRUE(file.Open(path, platform::File::ReadAccess | platform::File::WriteAccess,
                          platform::File::Disposition::OpenExisting));
    CErrorInfo error;
    // The expected code is checked here so failure cases can reuse this helper, and the writer's
    // error text is printed when the code differs.
    EXPECT_EQ(WriteEmbeddedSettings(file, path, settings, w.section, error), expectedResult) << error.Text;
    if (errorOut != nullptr) {
        *errorOut = error;
    }
    EXPECT_TRUE(file.Close());
    std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    w.all.assign(bytes.begin(), bytes.end());
    // The section is sliced out only on success and only when its end lies inside the file,
    // because substr would throw if the start were past the end; otherwise text stays empty.
    if (expectedResult == 0 && w.section.end <= w.all.size()) {
        w.text = w.all.substr(w.section.start, w.section.Length());
    }
    return w;
}

// Opens the file read-only and returns the reader's code unchanged, so tests can compare it with
// the codes they expect.
int ReadImage(CSelfExeSettings& settings, const std::string& path, const FileRegion& section,
              CErrorInfo& error) {
    platform::File file;
    EXPECT_TRUE(file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
    return ReadEmbeddedSettings(file, path, section, settings, error);
}

// The number in <name>...</name> after `from`, found without the code under test.
std::uint64_t NumberAfter(const std::string& text, const std::string& name, std::size_t from = 0) {
    // Only the opening tag is searched for; stoull then parses the leading digits and stops at the
    // '<' of the closing tag. For example, "<PICTURESTART>1000</PICTURESTART>" gives 1000.
    std::string open = "<" + name + ">";
    std::size_t at = text.find(open, from);
    EXPECT_NE(at, std::string::npos) << name;
    // A missing tag records a test failure and yields 0 instead of calling stoull on text that is
    // not a number.
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + open.size()));
}

// Every test gets a fresh temporary directory holding a small BMP and a PNG; WithPictures switches
// both custom pictures on and points them at these files.
class EmbeddedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 3-pixel-wide BMP with two rows; the reads later check the width of 3 and the first
        // stored pixel.
        welcome =
            MakeBmp24(3, {{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
        // The about-box PNG; the tests read it back as 2 pixels wide.
        about = MakePng(2, 1, 8, 2, {{200, 100, 50, 25, 75, 125}});
        WriteWholeFile(dir.File("welcome.bmp"), welcome);
        WriteWholeFile(dir.File("about.png"), about);
    }
    CSelfExeSettings WithPictures() {
        CSelfExeSettings s = DistinctSettings();
        s.WINDOWS_CUSTOMPICTURE = 1;
        s.WINDOWS_PICTUREPATH = dir.File("welcome.bmp");
        s.ABOUTBOX_CUSTOMPICTURE = 1;
        s.ABOUTBOX_PICTUREPATH = dir.File("about.png");
        return s;
    }
    TempDir dir;
    std::vector<std::uint8_t> welcome;
    std::vector<std::uint8_t> about;
};

TEST_F(EmbeddedSettingsTest, PicturesThenSectionAtTheEnd) {
    CSelfExeSettings settings = WithPictures();
    Written w = WriteImage(settings, dir.File("image.exe"));

    // Pictures right after the front, then the section up to the end of the file.
    const std::size_t aboutStart = kFront.size() + welcome.size();
    const std::size_t sectionStart = aboutStart + about.size();
    // The section must run exactly to the end of the file, so nothing may be written after it.
    EXPECT_EQ(w.section, (FileRegion{sectionStart, w.all.size()}));
    EXPECT_EQ(w.all.substr(kFront.size(), welcome.size()), std::string(welcome.begin(), welcome.end()));
    EXPECT_EQ(w.all.substr(aboutStart, about.size()), std::string(about.begin(), about.end()));
    // Using rfind with position 0 is a starts-with test. ASSERT stops the test here because the
    // searches below assume this header.
    ASSERT_EQ(
        w.text.rfind("<?xml version=\"1.0\"?>\r\n<SELFEXESETTINGS version=\"003\">\r\n<WINDOWS>\r\n", 0), 0u);
    // The stored offsets are absolute file positions, and an end is exclusive: the welcome picture
    // ends exactly where the about picture starts.
    EXPECT_NE(
        w.text.find("<CUSTOMPICTURE>1</CUSTOMPICTURE>\r\n<PICTURETYPE>BMP</PICTURETYPE>\r\n<PICTURESTART>" +
                    std::to_string(kFront.size()) + "</PICTURESTART>\r\n<PICTUREEND>" +
                    std::to_string(aboutStart) + "</PICTUREEND>\r\n</WINDOWS>\r\n"),
        std::string::npos)
        << w.text;
    // Starting the search at <ABOUTBOX> makes NumberAfter skip the same-named tags in the WINDOWS
    // group.
    std::size_t aboutGroup = w.text.find("<ABOUTBOX>");
    EXPECT_EQ(NumberAfter(w.text, "PICTURESTART", aboutGroup), aboutStart);
    // The about picture's end equals the section start, so the pictures and the section leave no
    // gap.
    EXPECT_EQ(NumberAfter(w.text, "PICTUREEND", aboutGroup), sectionStart);
    EXPECT_NE(w.text.find("<PICTURETYPE>PNG</PICTURETYPE>", aboutGroup), std::string::npos);

    // The embedded vocabulary: no paths, no execution level, the about box in its own order.
    const std::vector<std::string> expected = {
        "SELFEXESETTINGS",
        "WINDOWS",
        "ALPHABLENDING",
        "LOGICALDRIVES",
        "PHYSICALDRIVES",
        "LOGICALDRIVESTAGS",
        "PHYSICALDRIVESTAGS",
        "CUSTOMPICTURE",
        "PICTURETYPE",
        "PICTURESTART",
        "PICTUREEND",
        "WELCOMEWINDOW",
        "DISPLAYWINDOW",
        "WINDOWHEADING",
        "WINDOWTEXT",
        "LICENSEWINDOW",
        "DISPLAYWINDOW",
        "WINDOWHEADING1",
        "WINDOWHEADING2",
        "WINDOWTEXT",
        "UPDATEWINDOW",
        "DISPLAYWINDOW",
        "WINDOWHEADING1",
        "WINDOWHEADING2",
        "WINDOWTEXT",
        "FORCECONNECTION",
        "INFOURL",
        "VERSION",
        "MAINWINDOW",
        "WINDOWHEADING1",
        "WINDOWHEADING2",
        "WINDOWTEXT",
        "ABOUTBOX",
        "WINDOWTITLE",
        "WINDOWTEXT",
        "PRODUCTNAME",
        "PRODUCTVERSION",
        "RELEASEDATE",
        "WEBSITETEXT",
        "WEBSITEURL",
        "CUSTOMPICTURE",
        "PICTURETYPE",
        "PICTURESTART",
        "PICTUREEND",
        "OPTIONS",
        "WINVERFAILEXECUTE",
        "CONFIRMOVERWRITE",
        "INFORMSUCCESS",
        "WARNDRIVETYPE",
        "WARNSECTORS",
        "PROTECTCDRIVE",
        "PLAYSOUND",
        "SESSIONRESTART",
        "FLOPPYSCANMEDIA",
        "FLOPPYVERIFYWRITE",
        "FLOPPYFORMATDISK",
        "FLOPPYRECREATEBAD",
    };
    // The whole ordered list is compared, so adding, dropping or reordering any element in the
    // writer fails here.
    EXPECT_EQ(ElementNames(w.text), expected);

    // Read back: every member but the paths and the execution level, and both pictures.
    CSelfExeSettings read;
    CErrorInfo error;
    ASSERT_EQ(ReadImage(read, w.path, w.section, error), 0) << error.Text;
    // The expected record is the original minus what the section does not carry: both picture
    // paths are cleared and EXECUTIONLEVEL is 0.
    CSelfExeSettings expectedRecord = settings;
    expectedRecord.WINDOWS_PICTUREPATH.clear();
    expectedRecord.ABOUTBOX_PICTUREPATH.clear();
    expectedRecord.EXECUTIONLEVEL = 0;
    // The picture objects are copied from what was read, so the record comparison skips them; the
    // picture checks below test them instead.
    expectedRecord.WindowsPicture = read.WindowsPicture;
    expectedRecord.AboutBoxPicture = read.AboutBoxPicture;
    EXPECT_EQ(read, expectedRecord);
    EXPECT_EQ(read.WindowsPicture.Type(), "BMP");
    EXPECT_EQ(read.WindowsPicture.Width(), 3u);
    EXPECT_EQ(read.WindowsPicture.Pixels()[0], 3); // bottom-left pixel, blue first
    EXPECT_EQ(read.AboutBoxPicture.Type(), "PNG");
    EXPECT_EQ(read.AboutBoxPicture.Width(), 2u);
    EXPECT_EQ(read.WindowsPicture.RawSize(), 0u); // not asked to keep the bytes
}

TEST_F(EmbeddedSettingsTest, SwitchedOffPartsAreLeftOutAndReadAsDefaults) {
    // Each case switches one part off, lists element names that must then be missing from the
    // section, and checks the read-back values against a default-constructed record.
    struct Case {
        const char* name;
        void (*change)(CSelfExeSettings&);
        std::vector<std::string> absent;
        void (*check)(const CSelfExeSettings& read, const CSelfExeSettings& defaults);
    };
    const Case cases[] = {
        {"no logical drives",
         [](CSelfExeSettings& s) { s.LOGICALDRIVES = 0; },
         {"LOGICALDRIVESTAGS"},
         [](const CSelfExeSettings& r, const CSelfExeSettings& d) {
             EXPECT_EQ(r.LOGICALDRIVES, 0);
             EXPECT_EQ(r.LOGICALDRIVESTAGS, d.LOGICALDRIVESTAGS);
             // The drive tags that were not switched off keep their value, including <, &, > and
             // the CRLF, so escaping round-trips through the section.
             EXPECT_EQ(r.PHYSICALDRIVESTAGS, "text 1 <&>\r\nsecond line ");
         }},
        {"no physical drives",
         [](CSelfExeSettings& s) { s.PHYSICALDRIVES = 0; },
         {"PHYSICALDRIVESTAGS"},
         [](const CSelfExeSettings& r, const CSelfExeSettings& d) {
             EXPECT_EQ(r.PHYSICALDRIVESTAGS, d.PHYSICALDRIVESTAGS);
             EXPECT_EQ(r.LOGICALDRIVESTAGS, "text 0 <&>\r\nsecond line ");
         }},
        {"no welcome page",
         [](CSelfExeSettings& s) { s.WELCOMEWINDOW_DISPLAYWINDOW = 0; },
         {"WINDOWHEADING"},
         [](const CSelfExeSettings& r, const CSelfExeSettings& d) {
             EXPECT_EQ(r.WELCOMEWINDOW_DISPLAYWINDOW, 0);
             EXPECT_EQ(r.WINDOWHEADING, d.WINDOWHEADING);
             EXPECT_EQ(r.WELCOMEWINDOW_WINDOWTEXT, d.WELCOMEWINDOW_WINDOWTEXT);
         }},
        {"no licence page",
         [](CSelfExeSettings& s) { s.LICENSEWINDOW_DISPLAYWINDOW = 0; },
         {},
         [](const CSelfExeSettings& r, const CSelfExeSettings& d) {
             // The absent list for this case is empty because the licence group's element names
             // also occur in the update and main groups, so a count of names could not show them
             // gone; the check relies on the read-back values instead.
             EXPECT_EQ(r.LICENSEWINDOW_WINDOWHEADING1, d.LICENSEWINDOW_WINDOWHEADING1);
             EXPECT_EQ(r.LICENSEWINDOW_WINDOWTEXT, d.LICENSEWINDOW_WINDOWTEXT);
         }},
        {"no update page",
         [](CSelfExeSettings& s) { s.UPDATEWINDOW_DISPLAYWINDOW = 0; },
         {"FORCECONNECTION", "INFOURL", "VERSION"},
         [](const CSelfExeSettings& r, const CSelfExeSettings& d) {
             EXPECT_EQ(r.INFOURL, d.INFOURL);
             EXPECT_EQ(r.FORCECONNECTION, d.FORCECONNECTION);
             EXPECT_EQ(r.UPDATEWINDOW_WINDOWTEXT, d.UPDATEWINDOW_WINDOWTEXT);
         }},
        {"no custom pictures",
         [](CSelfExeSettings& s) {
             s.WINDOWS_CUSTOMPICTURE = 0;
             s.ABOUTBOX_CUSTOMPICTURE = 0;
         },
         {"PICTURETYPE", "PICTURESTART", "PICTUREEND"},
         [](const CSelfExeSettings& r, const CSelfExeSettings&) {
             // With both flags off, the reader leaves both pictures empty.
             EXPECT_TRUE(r.WindowsPicture.IsEmpty());
             EXPECT_TRUE(r.AboutBoxPicture.IsEmpty());
         }},
    };
    // A default-constructed record is what every member left out of the section is expected to
    // read back as.
    const CSelfExeSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelfExeSettings settings = WithPictures();
        c.change(settings);
        // Every case reuses the same path; WriteImage rewrites the file from kFront each time, so
        // nothing from the previous case remains.
        Written w = WriteImage(settings, dir.File("switched.exe"));
        std::vector<std::string> names = ElementNames(w.text);
        for (const std::string& name : c.absent) {
            // std::count over the element list must give zero for each name that the switched-off
            // part drops.
            EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        }
        CSelfExeSettings read;
        CErrorInfo error;
        ASSERT_EQ(ReadImage(read, w.path, w.section, error), 0) << error.Text;
        c.check(read, defaults);

        // The settings file keeps everything.
        std::vector<std::string> fileNames = ElementNames(settings.SettingsFileText());
        for (const std::string& name : c.absent) {
            // Names starting with PICTURE are skipped here: they are only required to be absent
            // from the section, not present once in the settings file.
            if (name.rfind("PICTURE", 0) != 0) {
                EXPECT_EQ(std::count(fileNames.begin(), fileNames.end(), name), 1) << name;
            }
        }
    }
}

TEST_F(EmbeddedSettingsTest, KeptPictureBytesAreWrittenAgain) {
    CSelfExeSettings settings = WithPictures();
    Written first = WriteImage(settings, dir.File("first.exe"));

    // Reading with keep-raw, as when the sections are rewritten in place.
    CSelfExeSettings reread;
    // Keep-raw must be set before the read so that the reader keeps each picture's file bytes;
    // they are compared with the original files below.
    reread.SetKeepRaw(true);
    CErrorInfo error;
    ASSERT_EQ(ReadImage(reread, first.path, first.section, error), 0) << error.Text;
    EXPECT_EQ(std::vector<std::uint8_t>(reread.WindowsPicture.RawBytes().begin(),
                                        reread.WindowsPicture.RawBytes().end()),
              welcome);
    EXPECT_EQ(std::vector<std::uint8_t>(reread.AboutBoxPicture.RawBytes().begin(),
                                        reread.AboutBoxPicture.RawBytes().end()),
              about);

    // The picture files are gone and the paths were never stored in the
    // section: the kept bytes are all there is.
    std::filesystem::remove(dir.File("welcome.bmp"));
    std::filesystem::remove(dir.File("about.png"));
    Written second = WriteImage(reread, dir.File("second.exe"));
    // The second file must match the first byte for byte: front, pictures and section.
    EXPECT_EQ(second.all, first.all);

    CSelfExeSettings again;
    ASSERT_EQ(ReadImage(again, second.path, second.section, error), 0) << error.Text;
    // Reading the rewritten file gives the same decoded pixels as the kept pictures.
    EXPECT_EQ(again.WindowsPicture.Pixels().size(), reread.WindowsPicture.Pixels().size());
    EXPECT_TRUE(std::equal(again.AboutBoxPicture.Pixels().begin(), again.AboutBoxPicture.Pixels().end(),
                           reread.AboutBoxPicture.Pixels().begin()));
}

// A section may switch a custom picture on without embedding one (start or end
// 0); such a file shows no picture of its own. Rewriting it must say the same,
// not look for a picture file that the section never named: a rewrite that
// failed there would leave the file cut off after its data region.
TEST_F(EmbeddedSettingsTest, CustomPictureWithoutBytesIsRewrittenAsNoneEmbedded) {
    CSelfExeSettings settings = DistinctSettings();
    settings.WINDOWS_CUSTOMPICTURE = 0;
    settings.ABOUTBOX_CUSTOMPICTURE = 0;
    // The section is first written with both pictures off; its text is then edited by hand to
    // switch them on with a start of 0.
    Written plain = WriteImage(settings, dir.File("plain.exe"));
    std::string text = plain.text;
    // The closing tag of each group is found first, then rfind locates that group's own flag
    // before it. The search runs again on each pass, so the text grown by the first replacement
    // does not shift the second.
    for (const char* group : {"</WINDOWS>", "</ABOUTBOX>"}) {
        const std::size_t end = text.find(group);
        const std::size_t flag = text.rfind("<CUSTOMPICTURE>0</CUSTOMPICTURE>", end);
        ASSERT_NE(flag, std::string::npos);
        // 32 is the length of "<CUSTOMPICTURE>0</CUSTOMPICTURE>" (15 + 1 + 16 characters), so
        // exactly the flag is replaced.
        text.replace(flag, 32, "<CUSTOMPICTURE>1</CUSTOMPICTURE>\r\n<PICTURESTART>0</PICTURESTART>");
    }
    WriteWholeFile(dir.File("switched-on.exe"), kFront + text);
    // The region is computed by hand because no writer produced this file: the section follows the
    // front directly, with no picture bytes.
    const FileRegion section{kFront.size(), kFront.size() + text.size()};

    CSelfExeSettings read;
    read.SetKeepRaw(true);
    CErrorInfo error;
    ASSERT_EQ(ReadImage(read, dir.File("switched-on.exe"), section, error), 0) << error.Text;
    // The flags read back as 1, yet both pictures stay empty because the start is 0.
    EXPECT_EQ(read.WINDOWS_CUSTOMPICTURE, 1);
    EXPECT_EQ(read.ABOUTBOX_CUSTOMPICTURE, 1);
    EXPECT_TRUE(read.WindowsPicture.IsEmpty());
    EXPECT_TRUE(read.AboutBoxPicture.IsEmpty());

    Written rewritten = WriteImage(read, dir.File("rewritten.exe"));
    // The rewrite stores 0 as PICTURESTART in both groups instead of failing to find a picture
    // file.
    EXPECT_EQ(NumberAfter(rewritten.text, "PICTURESTART"), 0u);
    EXPECT_EQ(NumberAfter(rewritten.text, "PICTURESTART", rewritten.text.find("<ABOUTBOX>")), 0u);
    EXPECT_EQ(rewritten.all.size(), kFront.size() + rewritten.text.size()); // no picture bytes
    CSelfExeSettings again;
    again.SetKeepRaw(true);
    ASSERT_EQ(ReadImage(again, rewritten.path, rewritten.section, error), 0) << error.Text;
    // Reading the rewrite gives the same record as the first read, so this state survives any
    // number of rewrites.
    EXPECT_EQ(again, read);

    // Building from a settings file still needs the picture the flag asks for.
    CSelfExeSettings fromFile = settings;
    // A record that came from a settings file, with the flag on and no path, must still fail, with
    // the same -2 as a missing welcome picture.
    fromFile.WINDOWS_CUSTOMPICTURE = 1;
    fromFile.WINDOWS_PICTUREPATH.clear();
    WriteImage(fromFile, dir.File("no-path.exe"), -2);
}

TEST_F(EmbeddedSettingsTest, PictureOfUnknownExtensionHasNoTypeAndStopsTheReader) {
    // The BMP bytes are saved under a .jpeg name: the writer embeds them but writes an empty
    // PICTURETYPE.
    WriteWholeFile(dir.File("photo.jpeg"), welcome);
    CSelfExeSettings settings;
    settings.WINDOWS_CUSTOMPICTURE = 1;
    settings.WINDOWS_PICTUREPATH = dir.File("photo.jpeg");
    Written w = WriteImage(settings, dir.File("jpeg.exe"));
    EXPECT_NE(w.text.find("<CUSTOMPICTURE>1</CUSTOMPICTURE>\r\n<PICTURETYPE/>\r\n"), std::string::npos);

    CSelfExeSettings read;
    CErrorInfo error;
    // The reader refuses an empty type with -4 and names the image file, not the picture, in the
    // message.
    EXPECT_EQ(ReadImage(read, w.path, w.section, error), -4);
    EXPECT_EQ(error.Text, "The file " + w.path + " has an unsupported format.");
}

TEST_F(EmbeddedSettingsTest, DamagedSectionsAreRefused) {
    CSelfExeSettings settings = WithPictures();
    Written w = WriteImage(settings, dir.File("good.exe"));
    // Offsets from a good file are the baseline for the edits below. The about picture's end must
    // equal the section start for the "reaching into the section" case.
    const std::size_t aboutGroup = w.text.find("<ABOUTBOX>");
    const std::uint64_t windowsStart = NumberAfter(w.text, "PICTURESTART");
    const std::uint64_t aboutStart = NumberAfter(w.text, "PICTURESTART", aboutGroup);
    ASSERT_EQ(NumberAfter(w.text, "PICTUREEND", aboutGroup), w.section.start);

    // One edit to the section text and the code and message expected from the reader.
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        int result;
        std::string text; // empty: the read failure text
    };
    const std::string start = "<PICTURESTART>" + std::to_string(windowsStart) + "</PICTURESTART>";
    const std::string windowsEnd = "<PICTUREEND>" + std::to_string(aboutStart) + "</PICTUREEND>";
    const std::string aboutEnd = "<PICTUREEND>" + std::to_string(w.section.start) + "</PICTUREEND>";
    const Case cases[] = {
        {"windows picture beyond the file", windowsEnd, "<PICTUREEND>99999999</PICTUREEND>", -3, ""},
        {"windows picture ends before its start", start,
         "<PICTURESTART>" + std::to_string(aboutStart + 5) + "</PICTURESTART>", -3, ""},
        {"about picture reaching into the section", aboutEnd,
         "<PICTUREEND>" + std::to_string(w.section.start + 10) + "</PICTUREEND>", -6, ""},
        {"windows picture is not what its type says", "<PICTURETYPE>BMP</PICTURETYPE>",
         "<PICTURETYPE>PNG</PICTURETYPE>", -4, "The file %s does not appear to be a PNG file."},
        {"about picture is not what its type says", "<PICTURETYPE>PNG</PICTURETYPE>",
         "<PICTURETYPE>JPG</PICTURETYPE>", -7, "The file %s does not appear to be a JPEG file."},
        {"newer version", "version=\"003\"", "version=\"004\"", -2,
         "The file %s was created with a newer version of Dravelon.\nPlease download the new version to open "
         "the file."},
        {"not XML", "</SELFEXESETTINGS>", "", -9,
         "The image file %s is damaged: its SELFEXESETTINGS section cannot be read."},
        {"another root", "<SELFEXESETTINGS version", "<SELFEXESET version", -9,
         "The image file %s is damaged: its SELFEXESETTINGS section cannot be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = w.text;
        ReplaceOnce(text, c.from, c.to);
        // This ASSERT makes sure the edit took place, so a change in the writer's output cannot
        // leave a case testing nothing.
        ASSERT_NE(text, w.text);
        std::string path = dir.File("damaged.exe");
        // The front and the pictures are kept as written; only the section is replaced, and the
        // region is recomputed from the new text's length.
        WriteWholeFile(path, w.all.substr(0, w.section.start) + text);
        FileRegion section{w.section.start, w.section.start + text.size()};
        CSelfExeSettings read;
        CErrorInfo error;
        EXPECT_EQ(ReadImage(read, path, section, error), c.result);
        std::string expected = c.text.empty() ? "Failed to read from %s." : c.text;
        // The %s placeholder is replaced by the damaged file's path, as the reader names it.
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(error.Text, expected);
    }

    // A picture larger than any the program loads: refused before reading it.
    {
        std::string path = dir.File("sparse.exe");
        // The picture is cap + 1 bytes long: from offset 1 to kMaxPictureFileSize + 2. The start
        // is 1, not 0, because a start of 0 means no embedded picture.
        const std::uint64_t pictureEnd = kMaxPictureFileSize + 2;
        WriteWholeFile(path, std::string());
        // resize_file makes a sparse file, so the oversized picture costs almost no disk space.
        std::filesystem::resize_file(path, pictureEnd);
        std::string text = w.text;
        ReplaceOnce(text, start, "<PICTURESTART>1</PICTURESTART>");
        ReplaceOnce(text, windowsEnd, "<PICTUREEND>" + std::to_string(pictureEnd) + "</PICTUREEND>");
        std::vector<std::uint8_t> tail(text.begin(), text.end());
        platform::File file;
        ASSERT_TRUE(file.Open(path, platform::File::ReadAccess | platform::File::WriteAccess,
                              platform::File::Disposition::OpenExisting));
        // The section is placed right after the oversized picture, at the region passed to the
        // reader.
        ASSERT_TRUE(file.WriteAt(pictureEnd, tail.data(), tail.size()));
        CSelfExeSettings read;
        CErrorInfo error;
        EXPECT_EQ(
            ReadEmbeddedSettings(file, path, FileRegion{pictureEnd, pictureEnd + tail.size()}, read, error),
            -3);
        EXPECT_EQ(error.Text, "Failed to read from " + path + ".");
    }

    // A section larger than any the program writes, and one beyond the file.
    CSelfExeSettings read;
    CErrorInfo error;
    // A section one byte over kMaxSectionSize, and then one whose end is 10 bytes past the file,
    // are both refused with -1. Only the second call's message is checked.
    EXPECT_EQ(ReadImage(read, w.path, FileRegion{0, kMaxSectionSize + 1}, error), -1);
    EXPECT_EQ(ReadImage(read, w.path, FileRegion{w.section.start, w.section.end + 10}, error), -1);
    EXPECT_EQ(error.Text, "Failed to read from " + w.path + ".");
}

TEST_F(EmbeddedSettingsTest, TheStubNamesItselfAndItsReadFailure) {
    CSelfExeSettings settings;
    Written w = WriteImage(settings, dir.File("stub.exe"));
    std::string text = w.text;
    ReplaceOnce(text, "version=\"003\"", "version=\"009\"");
    WriteWholeFile(w.path, w.all.substr(0, w.section.start) + text);

    // The stub's string table changes the product name and the read-failure wording. Both results
    // are captured before the main table is reinstalled, so later tests see the main program's
    // wording.
    CStringTable::Install(SkerrowStringTable());
    CSelfExeSettings read;
    CErrorInfo newer;
    int newerResult = ReadImage(read, w.path, w.section, newer);
    CErrorInfo unreadable;
    int unreadableResult =
        ReadImage(read, w.path, FileRegion{w.section.start, w.section.end + 1}, unreadable);
    CStringTable::Install(DravelonStringTable());

    EXPECT_EQ(newerResult, -2);
    EXPECT_EQ(newer.Text, "The file " + w.path +
                              " was created with a newer version of Skerrow Wizard.\nPlease download the new "
                              "version to open the file.");
    EXPECT_EQ(unreadableResult, -1);
    EXPECT_EQ(unreadable.Text, "Failed to read from file " + w.path + ".");
}

TEST_F(EmbeddedSettingsTest, BuiltInPicturesStandInForMissingOnes) {
    // Two small PNGs used as built-in pictures; the welcome one is one pixel wide and two rows
    // high, with values 11 and 22.
    const std::vector<std::uint8_t> windowsPng = MakePng(1, 2, 8, 0, {{11}, {22}});
    const std::vector<std::uint8_t> aboutPng = MakePng(3, 1, 8, 0, {{1, 2, 3}});
    CSelfExeSettings settings;
    settings.ABOUTBOX_CUSTOMPICTURE = 1;
    settings.ABOUTBOX_PICTUREPATH = dir.File("about.png");
    // Only the about picture is embedded, so the welcome picture must come from built-ins, if
    // there are any.
    Written w = WriteImage(settings, dir.File("builtin.exe"));

    // The main program has no built-in pictures: the welcome picture stays empty.
    CSelfExeSettings main;
    CErrorInfo error;
    ASSERT_EQ(ReadImage(main, w.path, w.section, error), 0) << error.Text;
    EXPECT_TRUE(main.WindowsPicture.IsEmpty());
    EXPECT_EQ(main.AboutBoxPicture.Width(), 2u);

    // The stub's stand in; the embedded about picture wins over its own.
    BuiltInPictures builtIn{windowsPng, aboutPng};
    CSelfExeSettings stub;
    stub.SetBuiltInPictures(&builtIn);
    // With built-ins set, the missing welcome picture is taken from them, while the embedded about
    // picture (2 wide) wins over the 3-wide built-in.
    ASSERT_EQ(ReadImage(stub, w.path, w.section, error), 0) << error.Text;
    EXPECT_EQ(stub.WindowsPicture.Height(), 2u);
    EXPECT_EQ(stub.WindowsPicture.Pixels()[0], 22); // the bottom row first
    EXPECT_EQ(stub.AboutBoxPicture.Width(), 2u);

    // A built-in picture that cannot be found.
    BuiltInPictures noWindows{{}, aboutPng};
    stub.SetBuiltInPictures(&noWindows);
    // An empty built-in counts as not found: the welcome case fails with -5 and the resource's
    // name.
    EXPECT_EQ(ReadImage(stub, w.path, w.section, error), -5);
    EXPECT_EQ(error.Text, "Failed to open IDR_WINDOWS_PICTURE.");

    CSelfExeSettings plain;
    Written none = WriteImage(plain, dir.File("none.exe"));
    BuiltInPictures noAbout{windowsPng, {}};
    plain.SetBuiltInPictures(&noAbout);
    // none.exe embeds no about picture, so the empty about built-in is needed and the read fails
    // with -8.
    EXPECT_EQ(ReadImage(plain, none.path, none.section, error), -8);
    EXPECT_EQ(error.Text, "Failed to open IDR_ABOUT_BOX_PICTURE.");
}

TEST_F(EmbeddedSettingsTest, WriteFailuresNameTheirFile) {
    struct Case {
        const char* name;
        bool windows;
        bool about;
        int result;
        std::string failingPath;
    };
    // Each case switches one picture on; both paths name files that do not exist, but only the
    // picture that is switched on is opened.
    const Case cases[] = {
        {"windows picture missing", true, false, -2, "missing-welcome.bmp"},
        {"about picture missing", false, true, -6, "missing-about.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSelfExeSettings settings;
        settings.WINDOWS_CUSTOMPICTURE = c.windows ? 1 : 0;
        settings.WINDOWS_PICTUREPATH = dir.File("missing-welcome.bmp");
        settings.ABOUTBOX_CUSTOMPICTURE = c.about ? 1 : 0;
        settings.ABOUTBOX_PICTUREPATH = dir.File("missing-about.png");
        CErrorInfo error;
        WriteImage(settings, dir.File("fail.exe"), c.result, &error);
        // The message starts with the missing picture's path, then a blank line; the rest of the
        // text is not checked.
        EXPECT_EQ(error.Text.rfind("Failed to open " + dir.File(c.failingPath) + ".\n\n", 0), 0u)
            << error.Text;
    }

    // A file open for reading only takes neither pictures nor the section.
    std::string path = dir.File("readonly.exe");
    WriteWholeFile(path, kFront);
    for (const bool withPicture : {true, false}) {
        CSelfExeSettings settings;
        settings.WINDOWS_CUSTOMPICTURE = withPicture ? 1 : 0;
        settings.WINDOWS_PICTUREPATH = dir.File("welcome.bmp");
        platform::File file;
        // The file is opened read-only, so every write fails. With a picture, the failure is -4;
        // without one, it is -1 when the section is written.
        ASSERT_TRUE(file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting));
        FileRegion section;
        CErrorInfo error;
        EXPECT_EQ(WriteEmbeddedSettings(file, path, settings, section, error), withPicture ? -4 : -1);
        EXPECT_EQ(error.Text.rfind("Failed to write to " + path + ".\n\n", 0), 0u) << error.Text;
    }
    // Neither failed attempt added bytes: the file is still the 1000-byte front.
    EXPECT_EQ(ReadWholeFile(path).size(), kFront.size());
}

} // namespace
