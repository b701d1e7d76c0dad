// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/bootfiles.h"

#include "bootfilefixtures.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// One folder's file names, the flags DetectBootFiles must report for it, and the version it names,
// which is empty when no set is found.
struct DetectionCase {
    const char* name;
    std::vector<std::string> files;
    bool nt;
    bool msDos;
    bool ibm;
    const char* version;
};

// A set counts only when it is complete: MS-DOS needs COMMAND.COM and NT needs BOOT.INI. When
// several sets are present, every flag is set but the version names the first of NT, MS-DOS and
// IBM. Names match regardless of case.
const DetectionCase kDetections[] = {
    {"Empty", {}, false, false, false, ""},
    {"UnrelatedFiles", {"README.TXT", "AUTOEXEC.BAT"}, false, false, false, ""},
    {"MsDosWithoutCommandCom", {"IO.SYS", "MSDOS.SYS"}, false, false, false, ""},
    {"NtWithoutBootIni", {"NTLDR", "NTDETECT.COM"}, false, false, false, ""},
    {"MsDos", {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"}, false, true, false, "MS-DOS"},
    {"Ibm", {"IBMBIO.COM", "IBMDOS.COM", "COMMAND.COM"}, false, false, true, "IBM PC-DOS"},
    {"Nt", {"NTLDR", "NTDETECT.COM", "BOOT.INI"}, true, false, false, "NT"},
    {"NtBeforeMsDos",
     {"NTLDR", "NTDETECT.COM", "BOOT.INI", "IO.SYS", "MSDOS.SYS", "COMMAND.COM"},
     true,
     true,
     false,
     "NT"},
    {"MsDosBeforeIbm",
     {"IO.SYS", "MSDOS.SYS", "COMMAND.COM", "IBMBIO.COM", "IBMDOS.COM"},
     false,
     true,
     true,
     "MS-DOS"},
    {"NamesInLowerCase", {"io.sys", "Msdos.Sys", "command.com"}, false, true, false, "MS-DOS"},
};

class BootFileDetectionTest : public testing::TestWithParam<DetectionCase> {};

TEST_P(BootFileDetectionTest, FindsCompleteSetsOnly) {
    const DetectionCase& c = GetParam();
    TempDir dir;
    for (const std::string& name : c.files) {
        // Each file's content is its own name, since only its presence matters here.
        WriteWholeFile(dir.File(name), name);
    }
    const BootFileDetection found = DetectBootFiles(dir.Path());
    EXPECT_EQ(found.flags.nt, c.nt);
    EXPECT_EQ(found.flags.msDos, c.msDos);
    EXPECT_EQ(found.flags.ibm, c.ibm);
    EXPECT_EQ(found.version, c.version);
    // Found() is true exactly when a version was named.
    EXPECT_EQ(found.Found(), std::string(c.version) != "");
}

INSTANTIATE_TEST_SUITE_P(Folders, BootFileDetectionTest, testing::ValuesIn(kDetections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootFileDetection, FoldersAndUnreadableFilesDoNotCount) {
    TempDir dir;
    WriteWholeFile(dir.File("IO.SYS"), "io");
    WriteWholeFile(dir.File("MSDOS.SYS"), "msdos");
    // A folder carrying a system file's name does not complete the set, and a missing folder finds
    // nothing.
    ASSERT_EQ(::mkdir(dir.File("COMMAND.COM").c_str(), 0755), 0);
    EXPECT_FALSE(DetectBootFiles(dir.Path()).Found());
    EXPECT_FALSE(DetectBootFiles(dir.File("missing")).Found());
}

TEST(BootFileDetection, PathsKeepTheFolderSpelling) {
    TempDir dir;
    WriteWholeFile(dir.File("ntldr"), "x");
    // The name matches regardless of case and the path keeps the spelling on disk, with or without
    // a trailing slash. When no file matches, the folder is joined to the name as asked.
    EXPECT_EQ(BootFilePath(dir.Path(), "NTLDR"), dir.File("ntldr"));
    EXPECT_EQ(BootFilePath(dir.Path() + "/", "NTLDR"), dir.File("ntldr"));
    EXPECT_EQ(BootFilePath(dir.Path(), "BOOT.INI"), dir.File("BOOT.INI")); // missing: as asked
}

TEST(BootFileSets, InstalledSetFollowsTheFlags) {
    // The set follows the same order as detection, NT then MS-DOS then IBM, and no flags gives
    // nullptr. Every stored directory name is 11 characters, the padded 8.3 form.
    EXPECT_EQ(BootFileSetToInstall({true, true, true}), &kNtBootFiles);
    EXPECT_EQ(BootFileSetToInstall({false, true, true}), &kMsDosBootFiles);
    EXPECT_EQ(BootFileSetToInstall({false, false, true}), &kIbmBootFiles);
    EXPECT_EQ(BootFileSetToInstall({}), nullptr);
    for (const BootFileSet* set : {&kNtBootFiles, &kMsDosBootFiles, &kIbmBootFiles}) {
        for (const BootFileSet::File& file : set->files) {
            EXPECT_EQ(std::string(file.directoryName).size(), 11u) << file.name;
        }
    }
}

// Content whose CRC-32 is a given value: the two known files are recognised by
// theirs.
TEST(KnownBootFiles, GetTheirJumpByte) {
    struct Case {
        std::uint32_t crc;
        std::size_t size;
        std::size_t changed;
    };
    // Each case gives a CRC, a content size and the offset that must become 0xEB. ContentWithCrc
    // forces the CRC, and the ASSERT confirms the fixture before the adjustment is tested.
    const Case cases[] = {{0x94C56DF7, 2000, 938}, {0x80E057FC, 30000, 25872}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> content = ContentWithCrc(c.size, c.crc);
        ASSERT_EQ(crc32(0, content.data(), static_cast<uInt>(content.size())), c.crc);
        std::vector<std::uint8_t> expected = content;
        expected[c.changed] = 0xEB;
        AdjustKnownBootFile(content);
        EXPECT_EQ(content, expected);
    }
    // Any other content, and a known CRC on a file too short for the byte, stay.
    std::vector<std::uint8_t> other(2000, 0x11);
    AdjustKnownBootFile(other);
    EXPECT_EQ(other, std::vector<std::uint8_t>(2000, 0x11));
    // 500 bytes end before offset 938, so this content is left alone although its CRC matches.
    std::vector<std::uint8_t> shortFile = ContentWithCrc(500, 0x94C56DF7);
    const std::vector<std::uint8_t> unchanged = shortFile;
    AdjustKnownBootFile(shortFile);
    EXPECT_EQ(shortFile, unchanged);
}

} // namespace
