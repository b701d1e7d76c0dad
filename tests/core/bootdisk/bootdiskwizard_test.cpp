// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bootdisk/bootdiskwizard.h"

#include "core/boot/bootcodetemplates.h"
#include "core/bootdisk/folderhistory.h"
#include "fatview.h"
#include "scriptedui.h"
#include "stickfixture.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Each set must be present whole for its system to be found, as the PartOfASet refusal shows.
const std::vector<std::string> kMsDos = {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"};
const std::vector<std::string> kNt = {"NTLDR", "NTDETECT.COM", "BOOT.INI"};
const std::vector<std::string> kIbm = {"IBMBIO.COM", "IBMDOS.COM", "COMMAND.COM"};

constexpr std::uint64_t kSmallStick = 12288;   // 6 MiB: 32 sectors, 16 heads
constexpr std::uint64_t kLargeStick = 2015232; // 984 MiB: 32 sectors, 16 heads

class BootDiskWizardTest : public testing::Test, protected StickFixture {
protected:
    // sdb is the 6 MiB stick and sdc the 984 MiB one. Tests pick whichever gives the size rules
    // they need.
    BootDiskWizardTest() {
        AddStick("sdb", kSmallStick, kSmallStick);
        AddStick("sdc", kLargeStick, 64);
    }

    // A wizard that has passed page 1 with the drive.
    void ToPartitionPage(BootDiskWizard& wizard, const std::string& name) {
        const CDiskDrive drive = Physical(name);
        // ASSERT in a helper leaves only the helper, so the calling test goes on after a failure.
        // The streamed message shows why the wizard refused.
        ASSERT_TRUE(wizard.DriveNext(&drive)) << m_ui.LastMessage();
        ASSERT_EQ(wizard.CurrentPage(), BootDiskWizard::kPartitionPage);
    }
    // ... and page 2 with the size and file system.
    void ToFilesPage(BootDiskWizard& wizard, const std::string& name, std::uint64_t mib, FatKind fat) {
        ToPartitionPage(wizard, name);
        ASSERT_TRUE(wizard.PartitionNext(mib, fat)) << m_ui.LastMessage();
        ASSERT_EQ(wizard.CurrentPage(), BootDiskWizard::kBootFilesPage);
    }

    ScriptedUi m_ui;
};

// --------------------------------------------------------------------------
// Opening and page 1
// --------------------------------------------------------------------------

TEST_F(BootDiskWizardTest, OpensOnlyWithPhysicalDrivesShownAndAUsbDrive) {
    // sda is a SATA disk backed by sdb's file: a physical drive that must not count as a USB
    // drive.
    m_system.AddDisk("sda", File("sdb")).facts.bus = "SATA";
    const DriveList sataOnly = {Physical("sda")};
    const DriveList withStick = {Physical("sda"), Physical("sdb", 1)};
    // The first argument is checked before the list: false gives 200 even with a stick present.
    // True with no USB drive, or with no drive at all, gives 103.
    EXPECT_EQ(BootDiskWizard::OpeningRefusal(false, withStick), 200);
    EXPECT_EQ(BootDiskWizard::OpeningRefusal(true, sataOnly), 103);
    EXPECT_EQ(BootDiskWizard::OpeningRefusal(true, {}), 103);
    // An empty result means the wizard may open.
    EXPECT_FALSE(BootDiskWizard::OpeningRefusal(true, withStick));
}

TEST_F(BootDiskWizardTest, DriveListHoldsTheUsbDrivesAndKeepsTheSelection) {
    m_system.AddDisk("sda", File("sdb")).facts.bus = "SATA";
    // A lower-case bus name still counts as USB.
    m_system.Get("sdc").facts.bus = "usb";
    const DriveList physical = {Physical("sda", 0), Physical("sdb", 1), Physical("sdc", 2)};
    BootDiskWizard wizard(m_ui, m_system);
    const DriveListFill fill = wizard.FillDriveList(physical, "", -1);
    // The SATA drive is left out, so two entries remain, carrying the physical indices 1 and 2 in
    // their values.
    ASSERT_EQ(fill.items.size(), 2u);
    EXPECT_EQ(fill.items[0].value, 0x80000001u);
    EXPECT_EQ(fill.items[1].value, 0x80000002u);
    EXPECT_EQ(fill.items[0].icon, 7u);
    // The text is the device path, an empty bracket and the size: 12288 sectors of 512 bytes make
    // 6.00 MB.
    EXPECT_EQ(fill.items[0].text, "/dev/sdb [] [6.00 MB]");
    EXPECT_EQ(fill.selected, 0);

    struct Case {
        const char* previousText;
        int previousIndex;
        int selected;
    };
    const Case cases[] = {
        {"/dev/sdc [] [984.00 MB]", 0, 1}, // by text first
        {"gone", 1, 1},                    // else by position
        {"gone", 5, 0},                    // else the first
        {"", -1, 0},
    };
    // A previous text match wins. Otherwise the previous index is used if it is still in range (1
    // of 2 entries); otherwise the first entry is chosen.
    for (const Case& c : cases) {
        EXPECT_EQ(wizard.FillDriveList(physical, c.previousText, c.previousIndex).selected, c.selected)
            << c.previousText << " " << c.previousIndex;
    }
    // With only the SATA drive the list is empty, and -1 means nothing is selected.
    EXPECT_EQ(wizard.FillDriveList({physical[0]}, "", 0).selected, -1);
}

TEST_F(BootDiskWizardTest, PageOneRefusesWhatCannotBeMadeBootable) {
    BootDiskWizard wizard(m_ui, m_system);
    // A press with no drive chosen is refused silently: no message reaches the user.
    EXPECT_FALSE(wizard.DriveNext(nullptr));
    EXPECT_TRUE(m_ui.messages.empty());

    AddStick("sdd", 2048).noMedium = true; // a card reader without a card
    const CDiskDrive empty = Physical("sdd");
    EXPECT_FALSE(wizard.DriveNext(&empty));
    EXPECT_EQ(m_ui.LastMessage(), "/dev/sdd does not contain any sectors.");

    const CDiskDrive gone = Physical("sdb");
    // The drive object outlives its device, so the failure comes at Next, from the open.
    m_system.Remove("sdb");
    EXPECT_FALSE(wizard.DriveNext(&gone));
    EXPECT_EQ(m_ui.LastMessage().substr(0, 24), "Failed to open /dev/sdb.");
    // Every refusal leaves the wizard on page 1.
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kDrivePage);
}

TEST_F(BootDiskWizardTest, GeometryThatCannotBeGuessedIsToldAndDefaulted) {
    // With 255 heads and 63 sectors a cylinder is 16065 sectors. 1000003 sectors leave 3973 past
    // 62 whole cylinders, and 3973 × 512 bytes ≈ 1.94 MB, the figure in the message.
    AddStick("sdd", 64, 0, 1000003ull * 512);
    BootDiskWizard wizard(m_ui, m_system);
    ToPartitionPage(wizard, "sdd");
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0],
              "Failed to automatically detect geometry for disk, using default values of C/255/63.\nThe last "
              "1.94 MB on disk will be inaccessible because of cylinder boundaries.\nIf you know the correct "
              "geometry for this disk please report it.");
    EXPECT_EQ(wizard.Drive().Info().GeomHeads, 255u);
    EXPECT_EQ(wizard.Drive().Info().GeomSectorsPerTrack, 63u);
}

// --------------------------------------------------------------------------
// Page 2
// --------------------------------------------------------------------------

TEST_F(BootDiskWizardTest, PartitionPageIsSetUpForEachNewDrive) {
    BootDiskWizard wizard(m_ui, m_system);
    ToPartitionPage(wizard, "sdc");
    const std::optional<PartitionPageSetup> large = wizard.PartitionPageShown();
    ASSERT_TRUE(large);
    // On sdc a cylinder of 16 heads × 32 sectors is 262144 bytes, and the partition starts after
    // one 16384-byte track. The 16-cylinder minimum is therefore 4177920 bytes ≈ 3.98 MB, and 3936
    // cylinders give 983.98 MB.
    EXPECT_EQ(large->minimumText, "Minimum partition size is 3.98 MB.");
    EXPECT_EQ(large->maximumText, "Maximum partition size is 983.98 MB.");
    EXPECT_EQ(large->fat, FatKind::Fat16);
    EXPECT_EQ(large->spinMinimum, 4u);
    EXPECT_EQ(large->spinMaximum, 984u);
    EXPECT_EQ(large->spinStep, 4u);
    EXPECT_EQ(large->sizeMib, 984u);
    // Shown again for the same drive, also after going back: the inputs stay.
    EXPECT_FALSE(wizard.PartitionPageShown());
    wizard.Back();
    ToPartitionPage(wizard, "sdc");
    EXPECT_FALSE(wizard.PartitionPageShown());

    wizard.Back();
    ToPartitionPage(wizard, "sdb");
    const std::optional<PartitionPageSetup> small = wizard.PartitionPageShown();
    ASSERT_TRUE(small);
    // The 6 MiB stick's maximum is below 16 MiB, so the page proposes FAT12.
    EXPECT_EQ(small->fat, FatKind::Fat12); // the maximum is below 16 MiB
    EXPECT_EQ(small->spinMaximum, 6u);
    EXPECT_EQ(small->sizeMib, 6u);
}

struct SizeCase {
    const char* name;
    std::uint64_t mib;
    FatKind chosen;
    std::vector<bool> answers;
    std::vector<int> questions; // message numbers, in order
    bool accepted;
    FatKind kept;
    std::uint64_t bytes;
};

// Only the start of each question is compared. Number 208 goes on to name the size, which
// RoundingQuestionNamesTheExactSize checks in full.
const std::map<int, std::string> kQuestionTexts = {
    {208, "The partition size will become "},
    {212, "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT16 instead?"},
    {214, "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT32 instead?"},
    {216, "Minimum partition size for FAT16 is 16MB.\nDo you want to use FAT12 instead?"},
    {218, "Maximum partition size for FAT16 is 2GB.\nDo you want to use FAT32 instead?"},
    {220, "Minimum partition size for FAT32 is 32MB.\nDo you want to use FAT12 instead?"},
    {222, "Minimum partition size for FAT32 is 32MB.\nDo you want to use FAT16 instead?"},
};

// Sizes become whole 262144-byte cylinders less the first 16384-byte track: 100 MiB is 400
// cylinders, so 104857600 − 16384 = 104841216. Out-of-range sizes are clamped with no extra
// question: 1 MiB rises to the 16-cylinder minimum and 5000 falls to 3936. In every case the
// rounding question comes first. kept and bytes are unread when refused.
const SizeCase kSizes[] = {
    {"Accepted", 100, FatKind::Fat16, {true}, {208}, true, FatKind::Fat16, 104841216},
    {"RoundingRefused", 100, FatKind::Fat16, {false}, {208}, false, {}, 0},
    {"Fat12SwitchedToFat16", 100, FatKind::Fat12, {true, true}, {208, 212}, true, FatKind::Fat16, 104841216},
    {"Fat12SwitchRefused", 100, FatKind::Fat12, {true, false}, {208, 212}, false, {}, 0},
    {"Fat12SwitchedToFat32",
     300,
     FatKind::Fat12,
     {true, true},
     {208, 214},
     true,
     FatKind::Fat32,
     1200 * 262144ull - 16384},
    {"Fat16SwitchedToFat12",
     10,
     FatKind::Fat16,
     {true, true},
     {208, 216},
     true,
     FatKind::Fat12,
     40 * 262144ull - 16384},
    {"Fat32SwitchedToFat12",
     16,
     FatKind::Fat32,
     {true, true},
     {208, 220},
     true,
     FatKind::Fat12,
     64 * 262144ull - 16384},
    {"Fat32SwitchedToFat16",
     20,
     FatKind::Fat32,
     {true, true},
     {208, 222},
     true,
     FatKind::Fat16,
     80 * 262144ull - 16384},
    {"BelowTheMinimum", 1, FatKind::Fat12, {true}, {208}, true, FatKind::Fat12, 4177920},
    {"AboveTheMaximum", 5000, FatKind::Fat16, {true}, {208}, true, FatKind::Fat16, 3936 * 262144ull - 16384},
};

class PartitionPageNext : public BootDiskWizardTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(PartitionPageNext, SizeAndFileSystemRules) {
    const SizeCase& c = GetParam();
    BootDiskWizard wizard(m_ui, m_system);
    ToPartitionPage(wizard, "sdc");
    // Answers are consumed in order, one per question.
    m_ui.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(wizard.PartitionNext(c.mib, c.chosen), c.accepted);
    ASSERT_EQ(m_ui.questions.size(), c.questions.size());
    for (std::size_t i = 0; i < c.questions.size(); ++i) {
        EXPECT_EQ(m_ui.questions[i].substr(0, kQuestionTexts.at(c.questions[i]).size()),
                  kQuestionTexts.at(c.questions[i]));
    }
    // The size and FAT rules only ask questions; none of them shows a plain message.
    EXPECT_TRUE(m_ui.messages.empty());
    if (c.accepted) {
        EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kBootFilesPage);
        EXPECT_EQ(wizard.Fat(), c.kept);
        EXPECT_EQ(wizard.PartitionBytes(), c.bytes);
    } else {
        EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kPartitionPage);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartitionPageNext, testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootDiskWizardTest, RoundingQuestionNamesTheExactSize) {
    BootDiskWizard wizard(m_ui, m_system);
    ToPartitionPage(wizard, "sdc");
    // With no scripted answer the UI answers false, and the question is still recorded in full.
    m_ui.answerWhenUnscripted = false;
    wizard.PartitionNext(100, FatKind::Fat16);
    ASSERT_EQ(m_ui.questions.size(), 1u);
    // 99.98 MB is the 104841216 bytes of 400 cylinders less the first track.
    EXPECT_EQ(
        m_ui.questions[0],
        "The partition size will become 99.98 MB due to cylinder boundaries.\nDo you want to continue?");
}

TEST_F(BootDiskWizardTest, PartitionsAbove32GBAndDisksBelowOneCylinderAreRefused) {
    AddStick("sdd", 64, 0, 40ull << 30);
    BootDiskWizard wizard(m_ui, m_system);
    ToPartitionPage(wizard, "sdd");
    // 40000 MiB on the 40 GiB stick is over the limit, and the wizard stays on page 2.
    EXPECT_FALSE(wizard.PartitionNext(40000, FatKind::Fat32));
    EXPECT_EQ(m_ui.LastMessage(), "Partition sizes larger than 32GB are currently not supported.");
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kPartitionPage);

    AddStick("sde", 300); // no rule fits: 63 sectors, 255 heads, and not one whole cylinder
    wizard.Back();
    ToPartitionPage(wizard, "sde");
    m_ui.questions.clear();
    // The disk-size refusal comes before the rounding question, which is why no question is
    // recorded.
    EXPECT_FALSE(wizard.PartitionNext(1, FatKind::Fat12));
    EXPECT_EQ(m_ui.LastMessage(), "/dev/sde is too small to hold a boot partition.");
    EXPECT_TRUE(m_ui.questions.empty());
}

TEST_F(BootDiskWizardTest, Navigation) {
    BootDiskWizard wizard(m_ui, m_system);
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kDrivePage);
    EXPECT_FALSE(wizard.BackEnabled());
    EXPECT_EQ(wizard.NextButtonText(), "Next");
    // Back on page 1 changes nothing.
    wizard.Back();
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kDrivePage);
    ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
    EXPECT_TRUE(wizard.BackEnabled());
    EXPECT_EQ(wizard.NextButtonText(), "Create");
    wizard.Back();
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kPartitionPage);
    EXPECT_EQ(wizard.NextButtonText(), "Next");
}

// --------------------------------------------------------------------------
// Page 3: Create
// --------------------------------------------------------------------------

TEST_F(BootDiskWizardTest, CreatesTheBootDisk) {
    const std::string files = BootFolder("dos", kMsDos, {30000, 12, 50000});
    BootDiskWizard wizard(m_ui, m_system);
    // A fixed serial lets the test find it at offset 39 of the boot sector.
    wizard.Creator().SetSerialSource([] { return 0x0BADCAFEu; });
    ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
    // Clears the questions asked on the way, so only Create's destruction question is compared.
    m_ui.questions.clear();
    ASSERT_TRUE(wizard.Create(files)) << m_ui.LastMessage();
    EXPECT_TRUE(wizard.Finished());
    EXPECT_EQ(
        m_ui.questions,
        (std::vector<std::string>{
            "All data currently on /dev/sdb [] [6.00 MB] will be destroyed.\nDo you want to continue?"}));
    EXPECT_EQ(m_ui.LastMessage(), "Boot disk was successfully created using MS-DOS boot files!");
    EXPECT_EQ(m_ui.statuses, (std::vector<std::string>{"Partitioning /dev/sdb", "Formatting /dev/sdb",
                                                       "Installing boot code on /dev/sdb",
                                                       "Copying boot files to /dev/sdb"}));
    // Progress is started and ended once around all four steps.
    EXPECT_EQ(m_ui.progressStarts, 1);
    EXPECT_EQ(m_ui.progressEnds, 1);

    // One active primary partition at sector 32 of 12256 sectors, FAT12 made LBA (0x0E).
    const auto disk = Bytes("sdb");
    // 12256 is the stick's 12288 sectors less the 32-sector first track. The other three table
    // entries must stay zero.
    const std::vector<std::uint8_t> entry0 = {0x80, 0x01, 0x01, 0x00, 0x0E, 0x0F, 0x20, 0x17,
                                              0x20, 0x00, 0x00, 0x00, 0xE0, 0x2F, 0x00, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(disk.begin() + 446, disk.begin() + 462), entry0);
    EXPECT_EQ(std::vector<std::uint8_t>(disk.begin() + 462, disk.begin() + 510),
              std::vector<std::uint8_t>(48, 0));
    EXPECT_EQ(disk[510], 0x55);
    EXPECT_EQ(disk[511], 0xAA);
    const auto mbr = BootCodePiece(kMbrCodeSlot);
    EXPECT_TRUE(std::equal(mbr.begin(), mbr.end(), disk.begin()));

    // FatView reads the partition that starts at sector 32.
    const FatView v(File("sdb"), 32);
    EXPECT_EQ(v.Bits(), 12u);
    EXPECT_EQ(v.U32(39), 0x0BADCAFEu);
    // Offsets 24 and 26 must carry the stick's geometry of 32 sectors per track and 16 heads.
    EXPECT_EQ(v.U16(24), 32u);
    EXPECT_EQ(v.U16(26), 16u);
    // The root directory holds the set in its listed order, then the volume label.
    EXPECT_EQ(v.RootSlot(0).name, "IO      SYS");
    EXPECT_EQ(v.RootSlot(1).name, "MSDOS   SYS");
    EXPECT_EQ(v.RootSlot(2).name, "COMMAND COM");
    EXPECT_EQ(v.RootSlot(3).name, "BOOT DISK  ");
    const auto ioSys = BootCodePiece(kFat1216MsDosSlot);
    // The FAT12/16 MS-DOS piece is copied to offset 62 of the partition's boot sector.
    EXPECT_TRUE(std::equal(ioSys.begin(), ioSys.end(), v.Sector(0) + 62));
}

TEST_F(BootDiskWizardTest, NoToTheDestructionQuestionLeavesTheDiskAsItWas) {
    const std::string files = BootFolder("dos", kMsDos, {30000, 12, 50000});
    const auto before = Bytes("sdb");
    BootDiskWizard wizard(m_ui, m_system);
    ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
    m_ui.answers = {false};
    EXPECT_FALSE(wizard.Create(files));
    EXPECT_FALSE(wizard.Finished());
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kBootFilesPage);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(Bytes("sdb"), before);
    // The question comes before the drive is opened for writing, so a "no" leaves not even a write
    // open.
    EXPECT_EQ(m_system.Get("sdb").writeOpens, 0);
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::size_t> sizes;
    std::uint64_t mib;
    FatKind fat;
    std::string message; // "%F": the folder
};

// The 4.77 MB is the sum of the three sizes: 5000010 bytes / 1048576. Every case here must be
// refused before the destruction question.
const RefusalCase kRefusals[] = {
    {"NoSystemFiles", {"README.TXT"}, {10}, 100, FatKind::Fat16, "Failed to locate any boot files under %F."},
    {"PartOfASet",
     {"IO.SYS", "MSDOS.SYS"},
     {10, 10},
     100,
     FatKind::Fat16,
     "Failed to locate any boot files under %F."},
    {"NtOnFat32",
     kNt,
     {10, 10, 10},
     100,
     FatKind::Fat32,
     "NT does not support the FAT32 file system.\nIf you need FAT32 support you should use MS-DOS."},
    {"NtAndMsDosOnFat32",
     {"NTLDR", "NTDETECT.COM", "BOOT.INI", "IO.SYS", "MSDOS.SYS", "COMMAND.COM"},
     {10, 10, 10, 10, 10, 10},
     100,
     FatKind::Fat32,
     "NT does not support the FAT32 file system.\nIf you need FAT32 support you should use MS-DOS."},
    {"IbmOnFat32",
     kIbm,
     {10, 10, 10},
     100,
     FatKind::Fat32,
     "IBM PC-DOS does not support the FAT32 file system.\nIf you need FAT32 support you should use MS-DOS."},
    {"FilesLargerThanThePartition",
     kMsDos,
     {3000000, 10, 2000000},
     4,
     FatKind::Fat12,
     "The boot files under %F need 4.77 MB, but the partition holds only 3.96 MB."},
};

class CreateRefusal : public BootDiskWizardTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CreateRefusal, BeforeAnythingIsWritten) {
    const RefusalCase& c = GetParam();
    const std::string files = BootFolder("files", c.files, c.sizes);
    BootDiskWizard wizard(m_ui, m_system);
    ToFilesPage(wizard, "sdc", c.mib, c.fat);
    m_ui.questions.clear();
    EXPECT_FALSE(wizard.Create(files));
    std::string expected = c.message;
    // %F stands for the folder path.
    if (const auto at = expected.find("%F"); at != std::string::npos) {
        expected.replace(at, 2, files);
    }
    EXPECT_EQ(m_ui.LastMessage(), expected);
    // No question and no write open show that the refusal came before anything was asked or
    // written.
    EXPECT_TRUE(m_ui.questions.empty());
    EXPECT_EQ(m_system.Get("sdc").writeOpens, 0);
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kBootFilesPage);
}

INSTANTIATE_TEST_SUITE_P(Files, CreateRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// With both sets present MS-DOS is used, so FAT32 is allowed, unlike IbmOnFat32.
TEST_F(BootDiskWizardTest, MsDosBesideIbmMayUseFat32) {
    const std::string files = BootFolder(
        "both", {"IO.SYS", "MSDOS.SYS", "COMMAND.COM", "IBMBIO.COM", "IBMDOS.COM"}, {9, 9, 9, 9, 9});
    // 81920 sectors × 512 bytes = 40 MiB.
    AddStick("sdd", 81920); // 40 MiB
    BootDiskWizard wizard(m_ui, m_system);
    ToFilesPage(wizard, "sdd", 40, FatKind::Fat32);
    ASSERT_TRUE(wizard.Create(files)) << m_ui.LastMessage();
    EXPECT_EQ(m_ui.LastMessage(), "Boot disk was successfully created using MS-DOS boot files!");
    const FatView v(File("sdd"), 32);
    EXPECT_EQ(v.Bits(), 32u);
    EXPECT_EQ(v.RootSlot(0).name, "IO      SYS");
    EXPECT_EQ(v.RootSlot(0).firstCluster, 3u);
}

TEST_F(BootDiskWizardTest, FailuresWhileCreatingAreShownAndCreateCanBePressedAgain) {
    const std::string files = BootFolder("dos", kMsDos, {30000, 12, 50000});
    BootDiskWizard wizard(m_ui, m_system);
    ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
    m_system.Get("sdb").unwritable = {32 + 8 + 1}; // in the first FAT
    EXPECT_FALSE(wizard.Create(files));
    EXPECT_EQ(m_ui.LastMessage(), "Failed to write to /dev/sdb.\n\nInput/output error (error: 0x00000005)");
    // Progress is ended even when creating fails.
    EXPECT_EQ(m_ui.progressEnds, 1);
    EXPECT_EQ(wizard.CurrentPage(), BootDiskWizard::kBootFilesPage);
    // Nothing is rolled back: the partition table written before the failure stays on disk.
    EXPECT_EQ(Bytes("sdb")[446 + 4], 0x0E); // the partition table went in before the failure

    m_system.Get("sdb").unwritable.clear();
    // A second Create on the same wizard starts over and succeeds once the sector can be written.
    EXPECT_TRUE(wizard.Create(files)) << m_ui.LastMessage();
    EXPECT_EQ(FatView(File("sdb"), 32).RootSlot(2).name, "COMMAND COM");
}

TEST_F(BootDiskWizardTest, StickRemovedWhileCreating) {
    const std::string files = BootFolder("dos", kMsDos, {30000, 12, 50000});
    BootDiskWizard wizard(m_ui, m_system);
    ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
    // The hook removes the device when the third step is announced, so the removal falls in the
    // middle of Create.
    m_ui.onStatus = [&](const std::string& status) {
        if (status.starts_with("Installing boot code")) {
            m_system.Remove("sdb");
        }
    };
    EXPECT_FALSE(wizard.Create(files));
    EXPECT_EQ(m_ui.LastMessage().substr(0, 80),
              "The disk drive /dev/sdb is no longer there: the drive or its medium has been rem");
}

TEST_F(BootDiskWizardTest, WriteProtectedStickAndSystemDisk) {
    const std::string files = BootFolder("dos", kMsDos, {30000, 12, 50000});
    {
        m_system.Get("sdb").writeProtected = true;
        BootDiskWizard wizard(m_ui, m_system);
        ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
        EXPECT_FALSE(wizard.Create(files));
        EXPECT_EQ(m_ui.LastMessage().substr(0, 38), "The disk drive /dev/sdb is write prote");
        m_system.Get("sdb").writeProtected = false;
    }
    m_system.systemPaths = {"/dev/sdb"};
    BootDiskWizard wizard(m_ui, m_system);
    ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
    EXPECT_FALSE(wizard.Create(files));
    EXPECT_EQ(m_ui.LastMessage().substr(0, 61),
              "For security reasons /dev/sdb is not allowed in any write ope");
    // The system-disk refusal comes before any write.
    EXPECT_EQ(m_system.Get("sdb").writes, 0);
}

class MapStore : public HistoryStore {
public:
    std::map<std::string, std::string> values;
    // operator[] inserts an empty value for unknown names, so a name never written reads as empty.
    std::string Read(const std::string& name) override { return values[name]; }
    void Write(const std::string& name, const std::string& value) override { values[name] = value; }
};

TEST_F(BootDiskWizardTest, CreateKeepsTheFolderInTheHistoryFirst) {
    MapStore store;
    FolderHistory history("Boot Files Path");
    BootDiskWizard wizard(m_ui, m_system);
    ToFilesPage(wizard, "sdb", 6, FatKind::Fat12);
    // The folder does not exist, so Create fails, yet the folder is still stored in the history.
    EXPECT_FALSE(wizard.Create(m_dir.File("nothing-here"), &history, &store));
    // Keys are the history name followed by a position, and position 0 holds the folder just used.
    EXPECT_EQ(store.values["Boot Files Path0"], m_dir.File("nothing-here"));
    // The history held nothing before, so position 1 stays empty.
    EXPECT_EQ(store.values["Boot Files Path1"], "");
}

} // namespace
