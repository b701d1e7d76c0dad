// SPDX-License-Identifier: GPL-3.0-or-later
// Boots qemu from disk images carrying our boot code and checks, through
// stand-in system files that report over the serial port, that each loader
// hands over exactly what its system's boot protocol asks for; and that the
// MBR and the loaders show their messages when something is missing.

#include "bootdisk.h"
#include "childprocess.h"
#include "qemumachine.h"
#include "standin.h"

#include "support/tempdir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numeric>

namespace {

using namespace std::chrono_literals;

// A boot that reaches its stand-in takes well under a second; this only
// catches a machine that hangs.
constexpr auto kBootTimeout = 30s;

// Reads the whole named file from the BOOT_TEST_ASSETS directory. A file that cannot be opened
// gives an empty vector rather than an error, which the size checks in SetUp and SpyRom then
// catch.
std::vector<std::uint8_t> Asset(const std::string& name) {
    std::ifstream in(std::string(BOOT_TEST_ASSETS) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The string's characters as bytes, with no terminating zero, used as the contents of small files
// whose bytes no loader examines.
std::vector<std::uint8_t> Text(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// System selects a case's loader flag, system files and hand-over checks; ReadPath is the kind of
// disk read the case expects the spy to count.
enum class System { Nt, MsDos, Ibm };
enum class ReadPath { Lba, Chs };

// Sizes of the stand-in files, in sectors.
constexpr unsigned kNtldrSectors = 400; // 200 KiB: many clusters, past 64 KiB
constexpr unsigned kIoSysSectors = 8;   // MS-DOS 7 wants the first 4
constexpr unsigned kIbmBioSectors = 6;  // PC DOS wants the first 3
// What the report's "firstbad" word must equal for MS-DOS and PC DOS, for example 4 of IO.SYS's 8
// sectors; NT is expected to load all of NTLDR instead.
constexpr unsigned kIoSysLoaded = 4;
constexpr unsigned kIbmBioLoaded = 3;

class BootQemu : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp keeps the test body from running, so a machine lacking any of these
        // tools reports skips instead of failures.
        for (const char* tool : {"qemu-system-i386", "mkfs.fat", "mcopy", "mattrib", "mshowfat"}) {
            if (FindProgram(tool).empty()) {
                GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
            }
        }
        m_fileCode = Asset("standin_file.bin");
        m_ioSysCode = Asset("standin_iosys.bin");
        m_bootSectorCode = Asset("standin_bootsector.bin");
        ASSERT_EQ(m_fileCode.size(), 512u);
        ASSERT_EQ(m_ioSysCode.size(), 512u);
        ASSERT_EQ(m_bootSectorCode.size(), 512u);
    }

    // The INT 13h spy as an option ROM, with its checksum set.
    std::string SpyRom(bool hideExtensions) {
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // that return void.
        auto rom = Asset(hideExtensions ? "int13spy_hide.bin" : "int13spy.bin");
        EXPECT_EQ(rom.size(), 512u);
        // The ROM's bytes must sum to 0 modulo 256. All bytes but the last are summed and the last
        // is set to the complement: for a sum of 0x1234 it becomes 0x100 - 0x34 = 0xCC. A sum
        // whose low byte is 0 gives 0x100, which the cast turns into 0.
        const unsigned sum = std::accumulate(rom.begin(), rom.end() - 1, 0u);
        rom.back() = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
        // The two variants get different names so both can sit in one test directory.
        const std::string path = m_dir.File(hideExtensions ? "spy-hide.rom" : "spy.rom");
        WriteWholeFile(path, rom);
        return path;
    }

    // Builds the qemu options for one disk; the rom string is passed on as is, and the boot tests
    // without a spy pass an empty one.
    QemuMachine::Options Options(const BootDisk& disk, const std::string& rom) {
        QemuMachine::Options options;
        options.image = disk.Path();
        options.optionRom = rom;
        // Cylinders are the image's sector count divided by one cylinder, rounded up so a partial
        // last cylinder stays addressable. With 16 heads and 63 sectors per track, a 100000-sector
        // image gives (100000 + 1007) / 1008 = 100 cylinders.
        const std::uint64_t sectors = std::filesystem::file_size(disk.Path()) / 512;
        const unsigned perCylinder = kBiosHeads * kBiosSectorsPerTrack;
        options.geometry =
            QemuMachine::Geometry{static_cast<unsigned>((sectors + perCylinder - 1) / perCylinder),
                                  kBiosHeads, kBiosSectorsPerTrack};
        // Each machine's options probe again, and Accelerator rewrites the probe disk every time
        // it is called.
        options.accelerator = Accelerator();
        return options;
    }

    std::string Accelerator() {
        // The probe disk: the boot sector stand-in as sector 0 ends qemu at once.
        const std::string probe = m_dir.File("kvm-probe.img");
        auto sector = StandInBootSector(m_bootSectorCode);
        // Zero sectors pad the probe to 64 sectors, 32 KiB.
        sector.resize(64 * 512, 0);
        WriteWholeFile(probe, sector);
        return QemuMachine::Accelerator(probe, m_dir.Path(), std::string(BOOT_TEST_CACHE) + "/kvm-probe");
    }

    struct Boot {
        std::optional<int> exit;
        std::string screen;
        std::optional<StandInReport> report;
        std::string log;
    };

    // Boots the disk and waits for qemu to end by itself.
    Boot BootToStandIn(const BootDisk& disk, const std::string& rom) {
        QemuMachine machine;
        std::string error;
        Boot boot;
        // A failed start is recorded as a non-fatal failure and returns an empty Boot, so the
        // caller's check of boot.report is what stops the test.
        if (!machine.Start(Options(disk, rom), m_dir.Path(), error)) {
            ADD_FAILURE() << error;
            return boot;
        }
        // Screen, report and log are read only after the wait, so they hold everything the machine
        // produced up to its end or the timeout.
        boot.exit = machine.WaitForExit(kBootTimeout);
        boot.screen = machine.Screen();
        boot.report = ParseStandInReport(machine.Report());
        boot.log = machine.Log();
        return boot;
    }

    // Boots the disk, expects `text` on the screen, presses a key and expects
    // the boot to start over and show it again.
    void ExpectMessageAndRestart(const BootDisk& disk, const std::string& text) {
        // No spy ROM here: only the text on the screen matters.
        QemuMachine machine;
        std::string error;
        ASSERT_TRUE(machine.Start(Options(disk, ""), m_dir.Path(), error)) << error;
        // The count argument asks for the text's first appearance; the later wait asks for a
        // second one, which only a restart after the key can produce.
        ASSERT_TRUE(machine.WaitForText(text, 1, kBootTimeout)) << "no \"" << text << "\" on the screen:\n"
                                                                << machine.Screen() << machine.Log();
        EXPECT_EQ(machine.Report(), "") << "a stand-in was started";
        ASSERT_TRUE(machine.PressKey());
        EXPECT_TRUE(machine.WaitForText(text, 2, kBootTimeout)) << "no restart after a key:\n"
                                                                << machine.Screen() << machine.Log();
    }

    TempDir m_dir;
    std::vector<std::uint8_t> m_fileCode;       // entered at segment:0000
    std::vector<std::uint8_t> m_ioSysCode;      // entered at 0070:0200
    std::vector<std::uint8_t> m_bootSectorCode; // entered at 0000:7C00
};

// --------------------------------------------------------------------------
// Loaders: what each system's loader leaves behind
// --------------------------------------------------------------------------

struct LoaderCase {
    // The name doubles as the gtest parameter name, so it must be unique and made only of letters,
    // digits and underscores.
    const char* name;
    FatKind fat;
    // The partition type byte of the MBR entry; in the table below 0x0E and 0x0C go with
    // ReadPath::Lba, and 0x01, 0x06 and 0x0B with ReadPath::Chs, except where the extensions are
    // hidden.
    std::uint8_t type;
    std::uint32_t sectors;
    unsigned sectorsPerCluster;
    System system;
    ReadPath path;
    bool hideExtensions = false; // the BIOS plays one without INT 13h extensions
    unsigned fillerFiles = 0;    // files copied before the system files
    bool fragment = false;       // FAT32: a cluster of the loaded file moved away
    // The heads the BPB states; only the BpbGeometryIsWrong case sets a value other than the BIOS
    // heads.
    unsigned bpbHeads = kBiosHeads;
    bool secondFatOnly = false; // FAT32: mirroring off, the first FAT wiped
};

// Runs the loader test once for each LoaderCase in the table below.
class Loader : public BootQemu, public testing::WithParamInterface<LoaderCase> {};

TEST_P(Loader, HandsOverWhatTheSystemExpects) {
    const LoaderCase& c = GetParam();
    DiskLayout layout;
    layout.fat = c.fat;
    layout.partitionType = c.type;
    layout.partitionSectors = c.sectors;
    layout.sectorsPerCluster = c.sectorsPerCluster;
    layout.bpbHeads = c.bpbHeads;
    BootDisk disk(m_dir.File("disk.img"), layout);

    BootCodeChoice code;
    std::vector<FileToCopy> files;
    // Fillers are pushed first because Copy places files in vector order. The loaded file is
    // therefore files[c.fillerFiles], which the readback check relies on.
    for (unsigned i = 0; i < c.fillerFiles; ++i) {
        files.push_back({"FILLER" + std::to_string(i) + ".TXT", Text("filler")});
    }
    std::string loadedName;
    unsigned fileSectors = 0;
    unsigned expectLoaded = 0;
    // Each branch sets the loader flag, the file the loader starts, its size and how many of its
    // sectors must arrive; only NT expects the whole file.
    switch (c.system) {
    case System::Nt:
        code.flags.nt = true;
        loadedName = "NTLDR";
        fileSectors = expectLoaded = kNtldrSectors;
        files.push_back({"NTLDR", StandInFile(m_fileCode, 0, kNtldrSectors)});
        files.push_back({"NTDETECT.COM", Text("detect")});
        files.push_back({"BOOT.INI", Text("[boot loader]\r\n")});
        break;
    case System::MsDos:
        code.flags.msDos = true;
        loadedName = "IO.SYS";
        fileSectors = kIoSysSectors;
        expectLoaded = kIoSysLoaded;
        files.push_back({"IO.SYS", StandInFile(m_ioSysCode, 1, kIoSysSectors)});
        files.push_back({"MSDOS.SYS", Text("[Paths]\r\n")});
        files.push_back({"COMMAND.COM", Text("command")});
        break;
    case System::Ibm:
        code.flags.ibm = true;
        loadedName = "IBMBIO.COM";
        fileSectors = kIbmBioSectors;
        expectLoaded = kIbmBioLoaded;
        files.push_back({"IBMBIO.COM", StandInFile(m_fileCode, 0, kIbmBioSectors)});
        files.push_back({"IBMDOS.COM", PatternSector(77)});
        files.push_back({"COMMAND.COM", Text("command")});
        break;
    }
    std::string error;
    ASSERT_TRUE(disk.Create(code, error)) << error;
    ASSERT_TRUE(disk.Copy(files, m_dir.Path(), error)) << error;
    // The first cluster feeds the fragmenting step and the MS-DOS and PC DOS register checks.
    const auto firstCluster = disk.FirstCluster(loadedName, error);
    ASSERT_TRUE(firstCluster) << error;
    if (c.fragment) {
        // A cluster the loader has to find through the FAT (the second one of
        // IO.SYS lies within its first 4 sectors when clusters hold one).
        const std::uint32_t moved = *firstCluster + (c.system == System::Nt ? 2 : 1);
        ASSERT_TRUE(disk.MoveCluster(moved, 60000, error)) << error;
        // mtools still reads the whole file back: the chain is sound.
        const std::string copy = m_dir.File("readback");
        const ToolResult r = RunTool(
            {FindProgram("mcopy"), "-n", "-i", disk.MtoolsTarget(), "::" + loadedName, copy}, kMtoolsEnv);
        ASSERT_EQ(r.status, 0) << r.output;
        // The readback must equal the loaded file's contents byte for byte.
        ASSERT_EQ(ReadWholeFile(copy), files[c.fillerFiles].content);
    }
    // Done after the readback, so mcopy saw the volume before its first FAT was wiped.
    if (c.secondFatOnly) {
        ASSERT_TRUE(disk.UseOnlySecondFat(error)) << error;
    }
    // Read before the boot; dataStart and media become expected register and memory values.
    const VolumeFacts volume = disk.ReadVolume();

    const Boot boot = BootToStandIn(disk, SpyRom(c.hideExtensions));
    // The report is checked before the exit code, so a missing report shows the screen and log
    // rather than only a wrong code.
    ASSERT_TRUE(boot.report) << "the stand-in did not report:\n" << boot.screen << boot.log;
    ASSERT_EQ(boot.exit, QemuMachine::kStandInExit) << boot.screen << boot.log;
    const StandInReport& r = *boot.report;
    // Adds the raw report line to every failure below.
    SCOPED_TRACE(r.line);

    // Every system: the drive in DL and in the boot sector in memory, the
    // boot sector's hidden sectors, and the sectors it promises.
    EXPECT_EQ(r.Low("dx"), 0x80);
    // The BPB's drive number field lies at offset 0x40 in a FAT32 boot sector and at 0x24 in FAT12
    // and FAT16. In the sector loaded at 0000:7C00 that is 0x7C40 or 0x7C24.
    EXPECT_EQ(c.fat == FatKind::Fat32 ? r.Low("m7c40") : r.Low("m7c24"), 0x80);
    EXPECT_EQ(r.Dword("hidlo", "hidhi"), layout.partitionStart);
    // The message adds the file's full size, so a loader that reads too much or too little shows
    // both numbers.
    EXPECT_EQ(r.Word("firstbad"), expectLoaded) << "of " << fileSectors << " sectors";
    // The absolute sector of the first data cluster; for a partition at 2048 whose data area
    // begins 600 sectors into the volume, this is 2648.
    const std::uint32_t dataStart = layout.partitionStart + volume.dataStart;

    switch (c.system) {
    case System::Nt:
        EXPECT_EQ(r.Word("cs"), 0x2000);
        EXPECT_EQ(r.Word("ip"), 0x0000);
        break;
    // MS-DOS is entered at 0070:0200 with SS:BP = 0000:7C00 and the data start as a dword at
    // 0000:7BFC. IO.SYS's first cluster is split over DI and SI.
    case System::MsDos:
        EXPECT_EQ(r.Word("cs"), 0x0070);
        EXPECT_EQ(r.Word("ip"), 0x0200);
        EXPECT_EQ(r.Word("ss"), 0x0000);
        EXPECT_EQ(r.Word("bp"), 0x7C00);
        EXPECT_EQ(r.Dword("m7bfc", "m7bfe"), dataStart);
        // A first cluster of 0x12345 must show as DI = 0x2345 and SI = 0x0001.
        EXPECT_EQ(r.Word("di"), *firstCluster & 0xFFFF);
        EXPECT_EQ(r.Word("si"), *firstCluster >> 16);
        // The byte at 0000:7C02 must differ by read path: 0x0E after LBA reads, 0x90 after CHS
        // reads.
        EXPECT_EQ(r.Low("m7c02"), c.path == ReadPath::Lba ? 0x0E : 0x90);
        break;
    // The braces give ibmDos its own scope inside the case.
    case System::Ibm: {
        const auto ibmDos = disk.FirstCluster("IBMDOS.COM", error);
        ASSERT_TRUE(ibmDos) << error;
        EXPECT_EQ(r.Word("cs"), 0x0070);
        EXPECT_EQ(r.Word("ip"), 0x0000);
        // PC DOS expects the media byte in CH and the data start with its high word in AX and low
        // word in BX. DS:SI must equal the segment and offset the report gives as i1eseg and
        // i1eoff.
        EXPECT_EQ(r.High("cx"), volume.media);
        EXPECT_EQ(r.Word("ax"), dataStart >> 16);
        EXPECT_EQ(r.Word("bx"), dataStart & 0xFFFF);
        EXPECT_EQ(r.Word("ds"), r.Word("i1eseg"));
        EXPECT_EQ(r.Word("si"), r.Word("i1eoff"));
        // The 11-character names the report shows for the directory entries it found at 0000:0500
        // and 0000:0520.
        EXPECT_EQ(r.name500, "IBMBIO__COM");
        EXPECT_EQ(r.name520, "IBMDOS__COM");
        // A FAT directory entry holds its first cluster's low word at offset 0x1A, so these words
        // sit at 0x500 + 0x1A and 0x520 + 0x1A.
        EXPECT_EQ(r.Word("m51a"), *firstCluster);
        EXPECT_EQ(r.Word("m53a"), *ibmDos);
        break;
    }
    }

    // How the disk was read, as the spy counted it (BIOS-internal calls
    // excluded). The MBR reads one sector by LBA whenever the BIOS has the
    // extensions.
    ASSERT_EQ(r.Word("spy"), c.hideExtensions ? 0x4853 : 0x5053) << "the spy ROM is not in place";
    // On the LBA path no CHS read may occur. LBA reads must outnumber the loaded sectors, since
    // the MBR's read of the boot sector comes on top of the loader's reads.
    if (c.path == ReadPath::Lba) {
        EXPECT_EQ(r.Word("chs"), 0);
        EXPECT_GT(r.Word("lba"), expectLoaded);
    } else if (c.hideExtensions) {
        EXPECT_GT(r.Word("chs"), expectLoaded);
    } else {
        // On the CHS path with the extensions present, the one LBA read is the MBR's.
        EXPECT_EQ(r.Word("lba"), 1);
        EXPECT_GT(r.Word("chs"), expectLoaded);
    }
    // CHS reads use the geometry the BIOS reports, also where the BPB says otherwise.
    EXPECT_EQ(r.Word("heads"), kBiosHeads);
    EXPECT_EQ(r.Word("spt"), kBiosSectorsPerTrack);
}

// After the read path, the positional fields are hideExtensions, fillerFiles, fragment, bpbHeads
// and secondFatOnly; for example, "false, 20" means extensions shown and 20 fillers.
INSTANTIATE_TEST_SUITE_P(
    AllSystems, Loader,
    testing::Values(
        LoaderCase{"Fat12NtldrByChs", FatKind::Fat12, 0x01, 4000, 1, System::Nt, ReadPath::Chs},
        LoaderCase{"Fat16NtldrByLba", FatKind::Fat16, 0x0E, 65536, 4, System::Nt, ReadPath::Lba, false, 20},
        LoaderCase{"Fat32NtldrByLbaInPieces", FatKind::Fat32, 0x0C, 80000, 1, System::Nt, ReadPath::Lba,
                   false, 20, true},
        LoaderCase{"Fat32NtldrByChs", FatKind::Fat32, 0x0B, 80000, 1, System::Nt, ReadPath::Chs},
        LoaderCase{"Fat32NtldrInPiecesOnTheSecondFat", FatKind::Fat32, 0x0C, 80000, 1, System::Nt,
                   ReadPath::Lba, false, 0, true, kBiosHeads, true},
        LoaderCase{"Fat12IoSysByChs", FatKind::Fat12, 0x01, 4000, 4, System::MsDos, ReadPath::Chs},
        LoaderCase{"Fat16IoSysByLba", FatKind::Fat16, 0x0E, 40000, 1, System::MsDos, ReadPath::Lba, false,
                   20},
        LoaderCase{"Fat32IoSysByLbaInPieces", FatKind::Fat32, 0x0C, 80000, 1, System::MsDos, ReadPath::Lba,
                   false, 0, true},
        LoaderCase{"Fat32IoSysByChs", FatKind::Fat32, 0x0B, 140000, 2, System::MsDos, ReadPath::Chs},
        LoaderCase{"Fat12IbmByLba", FatKind::Fat12, 0x0E, 4000, 1, System::Ibm, ReadPath::Lba},
        LoaderCase{"Fat16IbmByChs", FatKind::Fat16, 0x06, 65536, 2, System::Ibm, ReadPath::Chs},
        // A BIOS without INT 13h extensions: LBA partitions are read by CHS.
        LoaderCase{"Fat16IoSysWithoutExtensions", FatKind::Fat16, 0x0E, 40000, 2, System::MsDos,
                   ReadPath::Chs, true},
        LoaderCase{"Fat32NtldrWithoutExtensions", FatKind::Fat32, 0x0C, 80000, 1, System::Nt, ReadPath::Chs,
                   true},
        LoaderCase{"Fat12IbmWithoutExtensions", FatKind::Fat12, 0x0E, 4000, 1, System::Ibm, ReadPath::Chs,
                   true},
        // The BPB claims 255 heads; the BIOS has 16. CHS must follow the BIOS.
        LoaderCase{"Fat16IoSysBpbGeometryIsWrong", FatKind::Fat16, 0x06, 65536, 4, System::MsDos,
                   ReadPath::Chs, false, 0, false, 255}),
    [](const auto& info) { return std::string(info.param.name); });

// With no option ROM, the MS-DOS loader on the default layout must still start IO.SYS at segment
// 0x0070 with 4 sectors loaded.
TEST_F(BootQemu, BootsWithoutTheSpy) {
    DiskLayout layout;
    BootDisk disk(m_dir.File("disk.img"), layout);
    std::string error;
    // The first field false and the flags {false, true, false}, in the order nt, msDos, ibm as the
    // Message table uses them, pick the MS-DOS loader.
    ASSERT_TRUE(disk.Create({false, {false, true, false}}, error)) << error;
    ASSERT_TRUE(disk.Copy({{"IO.SYS", StandInFile(m_ioSysCode, 1, kIoSysSectors)}}, m_dir.Path(), error))
        << error;
    const Boot boot = BootToStandIn(disk, "");
    ASSERT_TRUE(boot.report) << boot.screen << boot.log;
    EXPECT_EQ(boot.report->Word("cs"), 0x0070);
    EXPECT_EQ(boot.report->Word("firstbad"), kIoSysLoaded);
    // Without the spy, the report must not carry the marker word of the spy that shows the
    // extensions.
    EXPECT_NE(boot.report->Word("spy"), 0x5053);
}

// --------------------------------------------------------------------------
// Loader and format-time messages
// --------------------------------------------------------------------------

struct MessageCase {
    const char* name;
    FatKind fat;
    std::uint8_t type;
    std::uint32_t sectors;
    // {true, {}} asks for the format-time code that shows the no-operating-system message;
    // otherwise one of the three flags picks a loader.
    BootCodeChoice code;
    std::vector<std::string> files; // names to copy (tiny contents)
    const char* text;
    bool cutOffLastFile = false; // the disk ends where the last file's data begins
};

class Message : public BootQemu, public testing::WithParamInterface<MessageCase> {};

// Builds the volume, copies the named files, optionally cuts the image short, then expects the
// message and a restart after a key.
TEST_P(Message, IsShownAndAKeyRestarts) {
    const MessageCase& c = GetParam();
    DiskLayout layout;
    layout.fat = c.fat;
    layout.partitionType = c.type;
    layout.partitionSectors = c.sectors;
    // FAT32 cases use one sector per cluster, the others 4.
    layout.sectorsPerCluster = c.fat == FatKind::Fat32 ? 1 : 4;
    BootDisk disk(m_dir.File("disk.img"), layout);
    std::string error;
    ASSERT_TRUE(disk.Create(c.code, error)) << error;
    std::vector<FileToCopy> files;
    for (const auto& name : c.files) {
        files.push_back({name, StandInFile(m_ioSysCode, 1, kIoSysSectors)});
    }
    ASSERT_TRUE(disk.Copy(files, m_dir.Path(), error)) << error;
    // Cutting the image where the last file's data begins keeps its directory entry but makes its
    // first read fail, which the loader must answer with "Disk error".
    if (c.cutOffLastFile) {
        const auto cluster = disk.FirstCluster(c.files.back(), error);
        ASSERT_TRUE(cluster) << error;
        ASSERT_TRUE(disk.TruncateAt(disk.ClusterSector(*cluster), error)) << error;
    }
    ExpectMessageAndRestart(disk, c.text);
}

// Decoy names such as README.TXT and IO.TXT put root entries on the volume that must not be taken
// for the missing file; the IBM case has IBMBIO.COM but no IBMDOS.COM.
INSTANTIATE_TEST_SUITE_P(All, Message,
                         testing::Values(MessageCase{"Fat16FormatTime",
                                                     FatKind::Fat16,
                                                     0x0E,
                                                     65536,
                                                     {true, {}},
                                                     {},
                                                     "This disk has no operating system."},
                                         MessageCase{"Fat32FormatTime",
                                                     FatKind::Fat32,
                                                     0x0C,
                                                     80000,
                                                     {true, {}},
                                                     {},
                                                     "This disk has no operating system."},
                                         MessageCase{"Fat16NtldrMissing",
                                                     FatKind::Fat16,
                                                     0x0E,
                                                     65536,
                                                     {false, {true, false, false}},
                                                     {"README.TXT"},
                                                     "NTLDR missing"},
                                         MessageCase{"Fat32NtldrMissing",
                                                     FatKind::Fat32,
                                                     0x0C,
                                                     80000,
                                                     {false, {true, false, false}},
                                                     {},
                                                     "NTLDR missing"},
                                         MessageCase{"Fat12IoSysMissing",
                                                     FatKind::Fat12,
                                                     0x01,
                                                     4000,
                                                     {false, {false, true, false}},
                                                     {"IO.TXT"},
                                                     "IO.SYS missing"},
                                         MessageCase{"Fat32IoSysMissing",
                                                     FatKind::Fat32,
                                                     0x0C,
                                                     80000,
                                                     {false, {false, true, false}},
                                                     {"IO.TXT"},
                                                     "IO.SYS missing"},
                                         MessageCase{"Fat12IbmDosMissing",
                                                     FatKind::Fat12,
                                                     0x0E,
                                                     4000,
                                                     {false, {false, false, true}},
                                                     {"IBMBIO.COM"},
                                                     "No IBMBIO.COM/IBMDOS.COM"},
                                         MessageCase{"Fat16IoSysUnreadable",
                                                     FatKind::Fat16,
                                                     0x0E,
                                                     65536,
                                                     {false, {false, true, false}},
                                                     {"BIG.DAT", "IO.SYS"},
                                                     "Disk error",
                                                     true},
                                         MessageCase{"Fat32NtldrUnreadable",
                                                     FatKind::Fat32,
                                                     0x0C,
                                                     80000,
                                                     {false, {true, false, false}},
                                                     {"BIG.DAT", "NTLDR"},
                                                     "Disk error",
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------------------
// MBR
// --------------------------------------------------------------------------

constexpr std::uint32_t kMbrTestStart = 2048; // CHS 2/0/33 with 16 heads, 63 sectors
// Slot 1 therefore spans sectors 2048 to 22047.
constexpr std::uint32_t kMbrTestSectors = 20000;

// The parameter is true when the spy hides the INT 13h extensions.
class Mbr : public BootQemu, public testing::WithParamInterface<bool> {
protected:
    // A disk with no file system: slot 1 active, the boot sector stand-in at
    // its start.
    void MakeDisk(BootDisk& disk) {
        // Slot 0 is an inactive 0x83 partition at sector 63, ahead of the active slot, so the MBR
        // must look past the first entry.
        std::string error;
        ASSERT_TRUE(disk.CreateBlank(error)) << error;
        ASSERT_TRUE(disk.SetPartitionEntry(0, 0x00, 0x83, 63, 1900));
        ASSERT_TRUE(disk.SetPartitionEntry(1, 0x80, 0x0E, kMbrTestStart, kMbrTestSectors));
        ASSERT_TRUE(disk.WriteSectors(kMbrTestStart, StandInBootSector(m_bootSectorCode)));
    }
};

// The MBR must enter the boot sector at 0000:7C00 with DL = 0x80, DS = 0 and both SI and BP
// pointing at slot 1's entry in its copy at 0000:0600.
TEST_P(Mbr, StartsTheActiveBootSector) {
    const bool hideExtensions = GetParam();
    DiskLayout layout;
    layout.partitionStart = kMbrTestStart;
    layout.partitionSectors = kMbrTestSectors;
    BootDisk disk(m_dir.File("disk.img"), layout);
    MakeDisk(disk);

    const Boot boot = BootToStandIn(disk, SpyRom(hideExtensions));
    ASSERT_TRUE(boot.report) << boot.screen << boot.log;
    const StandInReport& r = *boot.report;
    SCOPED_TRACE(r.line);
    EXPECT_EQ(r.Word("cs"), 0x0000);
    EXPECT_EQ(r.Word("ip"), 0x7C00);
    EXPECT_EQ(r.Low("dx"), 0x80);
    EXPECT_EQ(r.Word("ds"), 0x0000);
    // Entries start at byte 446 (0x1BE) and are 16 bytes each, so slot 1 is at 0x600 + 0x1BE +
    // 0x10 = 0x7CE.
    EXPECT_EQ(r.Word("si"), 0x0600 + 446 + 16); // the entry of slot 1, in the moved MBR
    EXPECT_EQ(r.Word("bp"), r.Word("si"));
    const auto sector0 = disk.ReadSectors(0, 1);
    EXPECT_EQ(r.atDsSi, std::vector<std::uint8_t>(sector0.begin() + 446 + 16, sector0.begin() + 446 + 32));
    if (hideExtensions) {
        EXPECT_EQ(r.Word("lba"), 0);
        EXPECT_EQ(r.Word("chs"), 1);
    } else {
        EXPECT_EQ(r.Word("lba"), 1);
        EXPECT_EQ(r.Word("chs"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ByLbaAndByChs, Mbr, testing::Values(false, true), [](const auto& info) {
    return info.param ? "WithoutExtensions" : "WithExtensions";
});

// Boot flags of slots 0 and 1, whether the boot sector keeps its signature, and where slot 1
// starts.
struct MbrFaultCase {
    const char* name;
    std::uint8_t flag0;
    std::uint8_t flag1;
    bool bootSectorSigned;
    std::uint32_t start1;
    const char* text;
};

class MbrFault : public BootQemu, public testing::WithParamInterface<MbrFaultCase> {};

// The boot sector is always written at kMbrTestStart; only start1 moves slot 1's entry.
TEST_P(MbrFault, IsReported) {
    const MbrFaultCase& c = GetParam();
    DiskLayout layout;
    layout.partitionStart = kMbrTestStart;
    layout.partitionSectors = kMbrTestSectors;
    BootDisk disk(m_dir.File("disk.img"), layout);
    std::string error;
    ASSERT_TRUE(disk.CreateBlank(error)) << error;
    ASSERT_TRUE(disk.SetPartitionEntry(0, c.flag0, 0x06, 63, 1900));
    ASSERT_TRUE(disk.SetPartitionEntry(1, c.flag1, 0x0E, c.start1, kMbrTestSectors));
    auto boot = StandInBootSector(m_bootSectorCode);
    if (!c.bootSectorSigned) {
        // Zeroing bytes 510 and 511 removes the 0x55 0xAA boot sector signature.
        boot[510] = boot[511] = 0;
    }
    ASSERT_TRUE(disk.WriteSectors(kMbrTestStart, boot));
    ExpectMessageAndRestart(disk, c.text);
}

// TwoActive and BadFlag both expect the damaged-table message: one has two active flags, the other
// a flag of 0x81, which is neither 0x00 nor 0x80.
INSTANTIATE_TEST_SUITE_P(
    All, MbrFault,
    testing::Values(MbrFaultCase{"TwoActive", 0x80, 0x80, true, kMbrTestStart, "Partition table damaged"},
                    MbrFaultCase{"BadFlag", 0x00, 0x81, true, kMbrTestStart, "Partition table damaged"},
                    MbrFaultCase{"NoneActive", 0x00, 0x00, true, kMbrTestStart, "No active partition"},
                    MbrFaultCase{"NoSignature", 0x00, 0x80, false, kMbrTestStart, "No operating system"},
                    // The active partition starts beyond the end of the disk.
                    MbrFaultCase{"Unreadable", 0x00, 0x80, true, 4000000, "Boot sector read error"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
