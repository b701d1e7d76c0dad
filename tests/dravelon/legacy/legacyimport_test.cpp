// SPDX-License-Identifier: GPL-3.0-or-later
// Plinthor floppy files built here from their published layout, imported into
// image files and checked with the program's own integrity check and by
// comparing the sectors independently (plain file bytes, the bzip2 library).
#include "core/image/imagefile.h"
#include "core/legacy/legacyimage.h"
#include "core/legacy/legacytrailer.h"
#include "core/legacy/legacyvolume.h"
#include "core/settings/settings.h"
#include "core/tasks/legacyimporttask.h"
#include "dravelon/cli/commandlineoperations.h"
#include "dravelon/cli/commandlineprocessor.h"
#include "dravelon/cli/systemdrivecatalog.h"
#include "platform/filesystem.h"
#include "platform/testing/testdevicesystem.h"
#include "support/fakeoperation.h"
#include "support/tempdir.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exact text for input that is not a file of the older product's 2.x or later form; the refusal
// test expects it for a plain image and for trailers with a low or missing version.
constexpr char kNotPlinthor[] = "You can only import image files created by Plinthor 2.x or "
                                "later.\nCompatible IMG files are not supported.";

// The bzip2 stream header: "BZh", the block size digit 9, then the block magic, whose bytes read
// "1AY&SY"; searching for it finds the stream inside a written image.
constexpr std::string_view kBzip2Header = "BZh91AY&SY";

// A floppy of the given geometry: every sector holds its own number and a
// pattern, so a sector out of place shows; sector 0 is a FAT boot sector.
Bytes MakeFloppy(std::uint32_t sectorsPerTrack, std::uint32_t tracks) {
    // sectorsPerTrack × tracks × 2 sides × 512 bytes; 18 sectors and 80 tracks give 1474560 bytes.
    Bytes data(std::size_t{sectorsPerTrack} * tracks * 2 * 512);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Each byte mixes its sector number (i / 512) with its offset, so a moved or swapped
        // sector breaks the comparison; byte 512, for example, is 1 × 7 + 10 = 17.
        data[i] = static_cast<std::uint8_t>((i / 512) * 7 + i % 251);
    }
    // Sector 0 is cleared and then given only the FAT fields the import reads: the serial at
    // offset 39 little-endian (0x12345678), the space-padded 11-byte label at 43, and the 0x55
    // 0xAA signature at its end.
    std::memset(data.data(), 0, 512);
    std::memcpy(data.data() + 39, "\x78\x56\x34\x12", 4);
    std::memcpy(data.data() + 43, "BACKUP     ", 11);
    data[510] = 0x55;
    data[511] = 0xAA;
    return data;
}

std::string TrailerText(const std::string& body) {
    std::string text = body;
    // Pads with spaces to the fixed trailer size; a longer body would be cut to that size.
    text.resize(kLegacyTrailerSize, ' ');
    return text;
}

std::string StandardTrailer(std::uint32_t sectorsPerTrack, std::uint32_t tracks) {
    // The description ends with byte 0x01, the closing byte the trailer parser looks for; without
    // it the description comes out empty, as TagsAreFoundInTurn shows.
    return TrailerText("[FileVersion 3]\r\n[Description Old backup\x01]\r\n[SectorsPerTrack " +
                       std::to_string(sectorsPerTrack) + "]\r\n[Tracks " + std::to_string(tracks) +
                       "]\r\n[FreeBytes 123456]\r\n");
}

Bytes Compress(const Bytes& data) {
    // 1% above the input plus 1024 bytes is more than the 1% plus 600 bytes bzip2 can need, so a
    // single call always has room.
    std::vector<char> out(data.size() + data.size() / 100 + 1024);
    auto length = static_cast<unsigned>(out.size());
    // A copy, because the bzip2 call takes a non-const char pointer.
    Bytes input = data;
    // Block size 9 (900 kB blocks), which the "BZh9" header announces; verbosity 0; work factor
    // 30, the library default.
    const int rc = BZ2_bzBuffToBuffCompress(out.data(), &length, reinterpret_cast<char*>(input.data()),
                                            static_cast<unsigned>(input.size()), 9, 0, 30);
    EXPECT_EQ(rc, BZ_OK);
    return Bytes(out.begin(), out.begin() + length);
}

// The first bzip2 stream in `bytes`, decoded by the library; trailing bytes
// after the stream are left alone.
Bytes DecompressFirstStream(Bytes bytes) {
    bz_stream stream{};
    EXPECT_EQ(BZ2_bzDecompressInit(&stream, 0, 0), BZ_OK);
    // 4 MiB of output is larger than any floppy here, so one call either finishes the stream or
    // the check below fails.
    Bytes out(4 << 20);
    stream.next_in = reinterpret_cast<char*>(bytes.data());
    stream.avail_in = static_cast<unsigned>(bytes.size());
    stream.next_out = reinterpret_cast<char*>(out.data());
    stream.avail_out = static_cast<unsigned>(out.size());
    const int rc = BZ2_bzDecompress(&stream);
    // Only BZ_STREAM_END proves a whole stream was decoded; BZ_OK would mean the output ran out
    // first.
    EXPECT_EQ(rc, BZ_STREAM_END);
    // Clamped to the buffer so a wrong count cannot reach past out.
    const std::size_t produced = std::min<std::size_t>(stream.total_out_lo32, out.size());
    BZ2_bzDecompressEnd(&stream);
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(produced));
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A program of the older product: some code, then the stream, then the trailer.
Bytes ProgramPrefix() {
    // 70000 bytes of filler headed by "MZ", so the stream has to be found by searching, not at a
    // fixed offset.
    Bytes code(70000);
    for (std::size_t i = 0; i < code.size(); ++i) {
        code[i] = static_cast<std::uint8_t>(i * 13 % 256);
    }
    code[0] = 'M';
    code[1] = 'Z';
    // "BZh9" alone (no block marker after it) must not be taken for the stream.
    std::memcpy(code.data() + 4000, "BZh91AX", 7);
    return code;
}

// Builds a Plinthor file of the form its name gives.
Bytes MakeLegacyFile(const std::string& name, const Bytes& floppy, const std::string& trailer) {
    // The source name picks the form: .img raw, .imz a bzip2 stream, .exe the program prefix
    // before the stream, matched regardless of case as the parameter cases show; the trailer
    // always comes last.
    switch (LegacyFormOf(name)) {
    case LegacyForm::Raw:
        return Join({floppy, FromText(trailer)});
    case LegacyForm::Compressed:
        return Join({Compress(floppy), FromText(trailer)});
    case LegacyForm::Program:
        return Join({ProgramPrefix(), Compress(floppy), FromText(trailer)});
    }
    return {};
}

class LegacyImportTest : public ::testing::Test {
protected:
    // Imports `source` into `target`; the dialogs answer with the given paths.
    bool Import(const std::string& source, const std::optional<std::string>& target,
                const std::optional<std::string>& settings = std::nullopt, std::uint32_t compression = 0) {
        LegacyImportDialogs dialogs;
        // The lambdas capture by reference, so the dialogs must not outlive this call; the flags
        // record whether the import got as far as each question.
        dialogs.chooseSource = [&] { return std::optional<std::string>(source); };
        dialogs.chooseTarget = [&] {
            m_targetAsked = true;
            return target;
        };
        dialogs.chooseSettingsFile = [&] {
            m_settingsAsked = true;
            return settings;
        };
        CSettings choices;
        // 0 selects bzip2 and 1 RLE for the image written.
        choices.CompressionMethod = compression;
        return RunLegacyImport(m_ui, choices, dialogs);
    }

    // The program's own integrity check, as the command line runs it.
    bool CheckedByCfi(const std::string& path) {
        CSettings settings;
        settings.PlaySound = 0;
        // A device system without drives is enough, since /cfi only opens the file.
        platform::TestDeviceSystem system;
        RecordingUi ui;
        SystemDriveCatalog drives(settings, system);
        CommandLineOperations operations(ui, drives, settings);
        CommandLineProcessor processor(ui, operations);
        // Success needs exit code 1 and exactly the one confirmation message; any extra message
        // fails the check.
        return processor.Run({"/cfi", "/i", path}) == 1 && ui.messages.size() == 1 &&
               ui.messages.front() == "File content has been verified and is OK.";
    }

    TempDir m_dir;
    RecordingUi m_ui;
    // Import only ever sets these, so a loop must reset them between imports.
    bool m_targetAsked = false;
    bool m_settingsAsked = false;
};

struct ConversionCase {
    const char* source;
    const char* target;
    std::uint32_t sectorsPerTrack;
    std::uint32_t tracks;
    std::uint32_t compression; // 0 bzip2, 1 RLE
};

class LegacyConversionTest : public LegacyImportTest, public ::testing::WithParamInterface<ConversionCase> {};

// Each form, each kind of target: the sectors arrive unchanged, one track a
// block, with the trailer's and the boot sector's facts.
TEST_P(LegacyConversionTest, SectorsAndFactsArrive) {
    const ConversionCase& c = GetParam();
    const Bytes floppy = MakeFloppy(c.sectorsPerTrack, c.tracks);
    const std::string source = m_dir.File(c.source);
    const std::string target = m_dir.File(c.target);
    // The trailer gives the same geometry as the floppy, so the import's size check passes.
    WriteWholeFile(source, MakeLegacyFile(c.source, floppy, StandardTrailer(c.sectorsPerTrack, c.tracks)));

    // On failure the first message, if any, says why.
    ASSERT_TRUE(Import(source, target, std::nullopt, c.compression))
        << (m_ui.messages.empty() ? "" : m_ui.messages.front());
    EXPECT_TRUE(m_ui.messages.empty());

    const Bytes written = ReadWholeFile(target);
    // The target is sorted by the same name rule; .ifc and .ifu targets land in the Compressed
    // branch and an .img target in the Raw one.
    switch (LegacyFormOf(target)) {
    case LegacyForm::Raw: // a raw image is the floppy itself
        EXPECT_EQ(written, floppy);
        // A raw target has no header or info to check, so the test ends here.
        return;
    case LegacyForm::Compressed:
        // An .ifu image keeps the floppy bytes uncompressed at its start, so its first
        // floppy.size() bytes must match; an .ifc written with RLE gets no byte check here and is
        // verified only by the read-back below.
        if (std::string(c.target).ends_with(".ifu")) {
            ASSERT_GE(written.size(), floppy.size());
            EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(floppy.size())),
                      floppy);
        } else if (c.compression == 0) {
            // The data region is one standard bzip2 stream after the header.
            const auto stream =
                std::search(written.begin(), written.end(), kBzip2Header.begin(), kBzip2Header.end());
            ASSERT_NE(stream, written.end());
            // Decoding stops at the end of the first stream, so whatever follows it in the file
            // does not affect the comparison.
            EXPECT_EQ(DecompressFirstStream(Bytes(stream, written.end())), floppy);
        }
        break;
    case LegacyForm::Program:
        break;
    }
    EXPECT_TRUE(CheckedByCfi(target));

    CImageFile image;
    image.SetFileName(target);
    ASSERT_EQ(image.OpenFile(platform::File::ReadAccess), 0);
    ASSERT_EQ(image.ReadInfo(), 0);
    // Read back through the image file (the RLE form has no outside decoder).
    Bytes back;
    Bytes block;
    ASSERT_EQ(image.BeginRead(&block), 0);
    // Each request is capped at what is left of the floppy, so the loop never reads past the data;
    // got > 0 keeps it from spinning if the image ends early.
    while (back.size() < floppy.size()) {
        std::size_t got = 0;
        ASSERT_EQ(image.ReadBlock(block.data(), std::min(block.size(), floppy.size() - back.size()), got), 0)
            << image.Error().Text;
        ASSERT_GT(got, 0u);
        back.insert(back.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    EXPECT_EQ(back, floppy);
    image.CloseFile();
    const DriveInfo& info = image.Info();
    // Two sides: 18 × 80 × 2 = 2880 sectors, all counted as used.
    const std::uint64_t sectors = std::uint64_t{c.sectorsPerTrack} * c.tracks * 2;
    EXPECT_EQ(info.SECTORSTOTAL, sectors);
    EXPECT_EQ(info.SECTORSUSED, sectors);
    EXPECT_EQ(info.BYTESPERSEC, 512u);
    // One track per block: 18 sectors give 9216 bytes.
    EXPECT_EQ(info.BUFFERSIZE, c.sectorsPerTrack * 512);
    EXPECT_EQ(info.DRIVETYPE, "Floppy Disk");
    EXPECT_EQ(info.DRIVETYPEICON, 4u);
    // Label, serial and file system come from the boot sector MakeFloppy wrote, free space from
    // the trailer's FreeBytes, and the description from the trailer without its closing byte.
    EXPECT_EQ(info.VOLUMENAME, "BACKUP");
    EXPECT_EQ(info.VOLUMESERIAL, 0x12345678u);
    EXPECT_EQ(info.FILESYSTEMNAME, "FAT");
    EXPECT_EQ(info.FREEDISKSPACE, 123456u);
    EXPECT_TRUE(image.Partitions().empty());
    EXPECT_EQ(image.FileInfo().Description, "Old backup");
}

// Covers each source form, upper- and mixed-case extensions, both compression methods, and
// geometries from 9 × 40 (368640 bytes) to 36 × 56 (2064384 bytes).
INSTANTIATE_TEST_SUITE_P(Forms, LegacyConversionTest,
                         ::testing::Values(ConversionCase{"a.img", "a.ifc", 18, 80, 0},
                                           ConversionCase{"b.imz", "b.ifc", 18, 80, 0},
                                           ConversionCase{"c.exe", "c.ifc", 18, 80, 1},
                                           ConversionCase{"d.IMZ", "d.ifu", 9, 40, 0},
                                           ConversionCase{"e.EXE", "e.ifu", 15, 80, 0},
                                           ConversionCase{"f.Img", "f.img", 9, 80, 0},
                                           ConversionCase{"g.imz", "g.ifc", 36, 56, 1}));

// Files that must not turn into an image: each is refused with a message that
// says why, before any target is asked for.
TEST_F(LegacyImportTest, DamagedOrForeignFilesAreRefused) {
    const Bytes floppy = MakeFloppy(18, 80);
    const std::string trailer = StandardTrailer(18, 80);
    Bytes stream = Compress(floppy);
    Bytes damaged = stream;
    // XOR with 0x5A changes bits in one byte mid-stream, so the stream no longer decodes.
    damaged[damaged.size() / 2] ^= 0x5A;
    // Half a stream: the decoder runs out of input before the stream's end.
    const Bytes truncated(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    // One sector short and one sector over, each tried as a raw and as a compressed source.
    const Bytes shortFloppy(floppy.begin(), floppy.end() - 512);
    const Bytes longFloppy = Join({floppy, Bytes(512, 0xE5)});

    struct Case {
        const char* name;
        Bytes bytes;
        std::string message; // "%s" for the file's path
    };
    // No trailer at all, trailer versions 2 and empty, a file shorter than a trailer, missing or
    // zero geometry, too much geometry (36 × 80 would be 2949120 bytes) or a product beyond 32
    // bits, sizes one sector off, and streams damaged, truncated or absent. For long.imz the count
    // stops at 1474561, one byte past the disk, not the full 1475072 the raw form reports.
    const std::vector<Case> cases = {
        {"plain.img", floppy, kNotPlinthor},
        {"version2.img",
         Join({floppy, FromText(TrailerText("[FileVersion 2]\r\n[SectorsPerTrack 18]\r\n"
                                            "[Tracks 80]\r\n"))}),
         kNotPlinthor},
        {"noversion.imz", Join({stream, FromText(TrailerText("[FileVersion ]\r\n[Tracks 80]"))}),
         kNotPlinthor},
        {"tiny.imz", FromText("[FileVersion 3]"), "Failed to read from %s."},
        {"notracks.imz",
         Join(
             {stream, FromText(TrailerText("[FileVersion 3]\r\n[SectorsPerTrack 18]\r\n[FreeBytes 5]\r\n"))}),
         "The Plinthor file %s does not give the tracks and sectors per track of its floppy disk."},
        {"zero.imz", Join({stream, FromText(StandardTrailer(0, 80))}),
         "The Plinthor file %s does not give the tracks and sectors per track of its floppy disk."},
        {"huge.imz", Join({stream, FromText(StandardTrailer(36, 80))}),
         "The Plinthor file %s describes 80 tracks of 36 sectors, more than a floppy disk holds."},
        {"overflow.imz", Join({stream, FromText(StandardTrailer(4294967295u, 4294967295u))}),
         "The Plinthor file %s describes 4294967295 tracks of 4294967295 sectors, more than a floppy disk "
         "holds."},
        {"short.img", Join({shortFloppy, FromText(trailer)}),
         "The Plinthor file %s is damaged: it holds 1474048 bytes of floppy data, but its floppy disk has "
         "1474560 bytes."},
        {"long.img", Join({longFloppy, FromText(trailer)}),
         "The Plinthor file %s is damaged: it holds 1475072 bytes of floppy data, but its floppy disk has "
         "1474560 bytes."},
        {"short.imz", Join({Compress(shortFloppy), FromText(trailer)}),
         "The Plinthor file %s is damaged: it holds 1474048 bytes of floppy data, but its floppy disk has "
         "1474560 bytes."},
        {"long.imz", Join({Compress(longFloppy), FromText(trailer)}),
         "The Plinthor file %s is damaged: it holds 1474561 bytes of floppy data, but its floppy disk has "
         "1474560 bytes."},
        {"damaged.imz", Join({damaged, FromText(trailer)}), "Failed to decompress data from %s."},
        {"truncated.imz", Join({truncated, FromText(trailer)}), "Failed to decompress data from %s."},
        {"nostream.exe", Join({ProgramPrefix(), FromText(trailer)}), "Failed to decompress data from %s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = m_dir.File(c.name);
        WriteWholeFile(source, c.bytes);
        m_ui.messages.clear();
        m_targetAsked = false;
        // The target is supplied but must never be asked for, and out.ifc must never be created.
        EXPECT_FALSE(Import(source, m_dir.File("out.ifc")));
        ASSERT_EQ(m_ui.messages.size(), 1u);
        std::string expected = c.message;
        // Only the first %s is replaced, by the full source path.
        if (const std::size_t at = expected.find("%s"); at != std::string::npos) {
            expected.replace(at, 2, source);
        }
        // Compares only the prefix, so a message may go on with more detail.
        EXPECT_EQ(m_ui.messages.front().substr(0, expected.size()), expected);
        EXPECT_FALSE(m_targetAsked);
        EXPECT_FALSE(platform::PathExists(m_dir.File("out.ifc")));
    }
}

TEST_F(LegacyImportTest, MissingSourceIsNamed) {
    const std::string source = m_dir.File("gone.imz");
    EXPECT_FALSE(Import(source, m_dir.File("out.ifc")));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    // The message names the path as given, though nothing exists there.
    EXPECT_TRUE(m_ui.messages.front().starts_with("Failed to open " + source + "."));
}

// Cancelling the target, or the settings file a self-extracting target needs,
// writes nothing; the settings file is asked for before anything is written.
TEST_F(LegacyImportTest, CancelledDialogsWriteNothing) {
    const std::string source = m_dir.File("a.imz");
    WriteWholeFile(source, MakeLegacyFile("a.imz", MakeFloppy(9, 80), StandardTrailer(9, 80)));
    // Cancelling the target ends the import before the settings file is asked for.
    EXPECT_FALSE(Import(source, std::nullopt));
    EXPECT_FALSE(m_settingsAsked);

    // An .exe target needs a settings file; cancelling that dialog ends the import with no message
    // and no file.
    EXPECT_FALSE(Import(source, m_dir.File("out.exe"), std::nullopt));
    EXPECT_TRUE(m_settingsAsked);
    // Messages were not cleared after the first call, so this covers both cancellations.
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_FALSE(platform::PathExists(m_dir.File("out.exe")));
}

// A target that cannot be written: the image file's message, and no
// half-written file left behind.
TEST_F(LegacyImportTest, UnwritableTargetIsReportedAndRemoved) {
    const std::string source = m_dir.File("a.img");
    WriteWholeFile(source, MakeLegacyFile("a.img", MakeFloppy(9, 80), StandardTrailer(9, 80)));
    // The "missing" directory does not exist, so creating the file fails.
    const std::string target = m_dir.File("missing/out.ifc");
    EXPECT_FALSE(Import(source, target));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages.front().find(target), std::string::npos);
    // No partial file may remain after the failed write.
    EXPECT_FALSE(platform::PathExists(target));
}

TEST(LegacyTrailerTest, TagsAreFoundInTurn) {
    struct Case {
        std::string text;
        std::string description;
        std::optional<std::uint32_t> sectors, tracks;
        std::optional<std::uint64_t> freeBytes;
    };
    // Tags come in one line without separators and are searched in a fixed order, each search
    // starting after the previous find; version 4 is accepted, and a non-number or a value beyond
    // 32 bits gives nullopt.
    const std::vector<Case> cases = {
        {"[FileVersion 3][Description Disk one\x01][SectorsPerTrack 18][Tracks 80][FreeBytes 1024]",
         "Disk one", 18, 80, 1024},
        // No closing byte: the description is empty, the later tags still count.
        {"[FileVersion 4][Description Disk one [SectorsPerTrack 9][Tracks 40]", "", 9, 40, std::nullopt},
        // No description tag at all.
        {"[FileVersion 3][SectorsPerTrack 21][Tracks 82][FreeBytes 7]", "", 21, 82, 7},
        // A tag before the one searched for last is not found again.
        {"[FileVersion 3][Tracks 5][SectorsPerTrack 18][FreeBytes 0]", "", 18, std::nullopt, 0},
        {"[FileVersion 3][SectorsPerTrack x][Tracks 99999999999]", "", std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LegacyTrailer> trailer = ParseLegacyTrailer(c.text);
        ASSERT_TRUE(trailer.has_value());
        EXPECT_EQ(trailer->Description, c.description);
        EXPECT_EQ(trailer->SectorsPerTrack, c.sectors);
        EXPECT_EQ(trailer->Tracks, c.tracks);
        EXPECT_EQ(trailer->FreeBytes, c.freeBytes);
    }
    // Refused: version 2, an empty version, no space after the tag name, text that does not start
    // with the tag, and empty text.
    for (const char* refused :
         {"[FileVersion 2]", "[FileVersion ]", "[FileVersion3]", " [FileVersion 3]", ""}) {
        EXPECT_FALSE(ParseLegacyTrailer(refused).has_value()) << refused;
    }
}

TEST(LegacyVolumeTest, FactsFromFirstSectors) {
    Bytes fat = MakeFloppy(18, 80);
    DriveInfo info;
    // A FAT boot sector gives label and serial; free space is the passed value, 99.
    DeriveLegacyVolumeFacts(fat, 99, info);
    EXPECT_EQ(info.VOLUMENAME, "BACKUP");
    EXPECT_EQ(info.VOLUMESERIAL, 0x12345678u);
    EXPECT_EQ(info.FREEDISKSPACE, 99u);

    // Ext superblock fields as the ext2 layout places them from offset 1024: magic 0xEF53 at 1080,
    // volume name at 1144, block size exponent at 1048 and free block count at 1036, all
    // little-endian.
    Bytes ext(1474560, 0);
    ext[1080] = 0x53;
    ext[1081] = 0xEF;
    // The label ends at the NUL and its trailing spaces are dropped, giving "rescue"; the bytes
    // after the NUL are ignored.
    std::memcpy(ext.data() + 1144, "rescue  \0junk", 13);
    const auto put32 = [&ext](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            ext[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    struct Case {
        std::uint32_t exponent, freeBlocks;
        std::uint64_t freeBytes;
    };
    // Free bytes are free blocks × (1024 << exponent): 1000 × 1024 = 1024000 and 3 × 4096 = 12288;
    // with exponent 12, 2048 × 4 MiB = 2^33, whose low 32 bits are 0.
    for (const Case& c : {Case{0, 1000, 1024000}, Case{2, 3, 12288},
                          // Kept to 32 bits, as the older product did.
                          Case{12, 2048, 0}, Case{40, 5, 0}}) {
        put32(1048, c.exponent);
        put32(1036, c.freeBlocks);
        DeriveLegacyVolumeFacts(ext, 99, info);
        EXPECT_EQ(info.VOLUMENAME, "rescue");
        EXPECT_EQ(info.FILESYSTEMNAME, "Linux Ext2/Ext3");
        EXPECT_EQ(info.VOLUMESERIAL, 0u);
        EXPECT_EQ(info.FREEDISKSPACE, c.freeBytes) << c.exponent;
    }

    // No FAT or ext signature: names and serial are cleared rather than left from the ext run on
    // the same info, and free space is the passed 42.
    const Bytes blank(1474560, 0xF6);
    DeriveLegacyVolumeFacts(blank, 42, info);
    EXPECT_EQ(info.VOLUMENAME, "");
    EXPECT_EQ(info.FILESYSTEMNAME, "");
    EXPECT_EQ(info.VOLUMESERIAL, 0u);
    EXPECT_EQ(info.FREEDISKSPACE, 42u);
}

TEST(LegacyStreamTest, StartIsTheFirstWholeMarker) {
    const Bytes program = ProgramPrefix();
    // Without a whole marker the result is the input's length; the incomplete "BZh91AX" at offset
    // 4000 is passed over.
    EXPECT_EQ(LegacyStreamStart(program), program.size());
    const Bytes withStream = Join({program, FromText("BZh91AY&SY")});
    // The marker is found where the prefix ends, short of withStream's length, so this is a real
    // find and not the not-found value.
    EXPECT_EQ(LegacyStreamStart(withStream), program.size());
}

} // namespace
