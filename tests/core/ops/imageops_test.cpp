// SPDX-License-Identifier: GPL-3.0-or-later
// Convert, check and change description.
#include "core/tasks/checktask.h"
#include "core/tasks/converttask.h"
#include "core/tasks/describetask.h"

#include "../image/imagefiletestdata.h"
#include "opsfixture.h"
#include "platform/filesystem.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Each test gets its own temporary directory, default settings and the same disk contents, so
// every image built by Make carries identical data and differs only in kind and compression.
class ImageOpsTest : public ::testing::Test {
protected:
    TempDir m_dir;
    CSettings m_settings;
    // 3000 sectors of 512 bytes, 1,536,000 bytes in all; every conversion, check and dump below is
    // compared against these bytes.
    Bytes m_data = DiskData(3000, 512, 7);

    // An image of m_data (a whole disk of 3000 sectors, 1200 used) of the kind
    // `file` names; `method` 0 bzip2, 1 RLE.
    std::string Make(const std::string& file, std::int32_t method = 1, const std::string& program = {}) {
        CImageFile image;
        image.SetStubSource(program);
        image.FileInfo().Description = "source description";
        DriveInfo drive = TestDrive(3000, 65536);
        // Only 1200 sectors are marked used, yet all 3000 are written, so a conversion that
        // trimmed to the used sectors would show up as a SECTORSTOTAL other than 3000.
        drive.SECTORSUSED = 1200;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions only work in functions
        // returning void; the path is still returned and later reads fail visibly.
        EXPECT_EQ(WriteImage(image, m_dir.File(file), drive, TestPartitions(3000), m_data, method), 0)
            << image.Error().Text;
        return m_dir.File(file);
    }

    // Prepares and runs a conversion as the command line does: the worker's
    // result, 1 when refused.
    int Convert(const std::string& from, const std::string& to, TestContext& context,
                const std::string& program = {}) {
        // Stays 1 unless the worker runs and reports through RunOn, so a refusal before any work
        // reads as 1 while a worker failure can give a negative value.
        int rc = 1;
        ConvertRequest request;
        request.source = from;
        request.destination = to;
        // Destinations such as to.img are written again on each pass of the outer loop, so no
        // replace question may reach the recording UI.
        request.askBeforeReplacing = false;
        request.stubProgram = program;
        ConvertTask({context.ui, m_settings, RunOn(context, &rc)}).Run(request);
        return rc;
    }

    // Checks a file as the command line does: -1 refused, else whether intact.
    int Check(const std::string& path, TestContext& context) {
        CheckTask task({context.ui, m_settings, RunOn(context)});
        const TaskOutcome outcome = task.Run(path);
        if (outcome == TaskOutcome::Refused) {
            return -1;
        }
        // -2 keeps a failed run apart from both a refusal and a verdict.
        if (outcome == TaskOutcome::Failed) {
            return -2;
        }
        // A cancelled run yields no verdict, so value_or(false) turns it into 0, the same as a
        // corrupt file.
        return task.Intact().value_or(false) ? 1 : 0;
    }

    // Changes a description as the command line does; true when it is stored.
    bool Describe(RecordingUi& ui, const std::string& path, const std::string& description) {
        DescribeRequest request;
        request.path = path;
        request.description = description;
        // Any outcome other than Completed, a refusal included, gives false.
        return DescribeTask({ui, m_settings, {}}).Run(request) == TaskOutcome::Completed;
    }
};

TEST_F(ImageOpsTest, ConvertsBetweenEveryPairOfKinds) {
    const std::string program = MakeStandInProgram(m_dir.Path());
    struct Kind {
        const char* file;
        std::int32_t method;
    };
    // The method only matters for the .ifc kinds; a .ifu destination is expected to report no
    // compression algorithm at all.
    const Kind kinds[] = {{"a.ifu", 1}, {"a-rle.ifc", 1}, {"a-bz.ifc", 0}, {"a.exe", 1}};
    for (const Kind& from : kinds) {
        const std::string source = Make(from.file, from.method, program);
        CImageFile sourceFacts;
        ASSERT_TRUE(ReadFacts(source, sourceFacts));
        for (const Kind& to : kinds) {
            // Compares addresses, so only the identical array entry is skipped; every source still
            // goes to the other three kinds.
            if (&to == &from) {
                continue;
            }
            // The request carries no compression choice, so the settings decide how the
            // destination is compressed.
            m_settings.CompressionMethod = static_cast<std::uint32_t>(to.method);
            const std::string destination = m_dir.File(std::string("to-") + to.file);
            TestContext context;
            ASSERT_EQ(Convert(source, destination, context, program), 0) << from.file << " -> " << to.file;
            CImageFile facts;
            ASSERT_TRUE(ReadFacts(destination, facts));
            // The CRC covers the disk data rather than the container, so it must survive every
            // change of kind and compression.
            EXPECT_EQ(facts.FileInfo().Crc32, sourceFacts.FileInfo().Crc32) << from.file << " -> " << to.file;
            EXPECT_EQ(facts.FileInfo().Description, "source description");
            EXPECT_EQ(facts.Info().SECTORSTOTAL, 3000u);
            EXPECT_EQ(facts.Partitions(), sourceFacts.Partitions());
            // For example a-bz.ifc has method 0 and expects "bzip2", a.exe has method 1 and
            // expects "RLE", and a.ifu expects an empty string.
            EXPECT_EQ(facts.FileInfo().CompressionAlgorithm, std::string(to.file).ends_with(".ifu") ? ""
                                                             : to.method == 0                       ? "bzip2"
                                                                                                    : "RLE");
            EXPECT_EQ(ImageData(destination), m_data);
        }
        // To a raw dump: the data alone, no trailer.
        TestContext context;
        // No program is passed, since a raw dump needs no self-extracting stub.
        ASSERT_EQ(Convert(source, m_dir.File("to.img"), context), 0);
        EXPECT_EQ(ReadWholeFile(m_dir.File("to.img")), m_data) << from.file;
    }
}

// IFC to IFU: the data region is the IFC file's decompressed data, the CRC the same.
TEST_F(ImageOpsTest, CompressedToUncompressedRegion) {
    const std::string source = Make("c.ifc", 0);
    TestContext context;
    ASSERT_EQ(Convert(source, m_dir.File("u.ifu"), context), 0);
    CImageFile facts;
    ASSERT_TRUE(ReadFacts(m_dir.File("u.ifu"), facts));
    const Bytes file = ReadWholeFile(m_dir.File("u.ifu"));
    // The region the trailer records must hold the decompressed bytes unchanged, not a
    // recompressed form.
    EXPECT_EQ(Part(file, facts.Trailer().Data.start, facts.Trailer().Data.end), m_data);
    // zlib's CRC-32 started from 0 over the raw data equals the stored CRC.
    EXPECT_EQ(facts.FileInfo().Crc32, static_cast<std::uint32_t>(crc32(0, m_data.data(), m_data.size())));
}

// An image of the used sectors only stays one: exactly its sectors are copied.
TEST_F(ImageOpsTest, UsedSectorsImageConverts) {
    CImageFile image;
    DriveInfo drive = TestDrive(3000, 65536);
    drive.SECTORSUSED = 1200;
    // With unused space ignored, only 1200 × 512 = 614,400 bytes are written, and the converted
    // image must keep 1200 as its total instead of growing back to 3000.
    drive.IgnoreUnusedSpace = 1;
    ASSERT_EQ(
        WriteImage(image, m_dir.File("used.ifu"), drive, TestPartitions(3000), Part(m_data, 0, 1200 * 512)),
        0);
    TestContext context;
    ASSERT_EQ(Convert(m_dir.File("used.ifu"), m_dir.File("used.ifc"), context), 0);
    CImageFile facts;
    ASSERT_TRUE(ReadFacts(m_dir.File("used.ifc"), facts));
    EXPECT_EQ(facts.Info().SECTORSTOTAL, 1200u);
    EXPECT_EQ(ImageData(m_dir.File("used.ifc")), Part(m_data, 0, 1200 * 512));
}

TEST_F(ImageOpsTest, RefusedSourcesAndDestinations) {
    const std::string source = Make("s.ifu");
    WriteWholeFile(m_dir.File("raw.img"), m_data);
    // Right extension but no valid image inside, so it is refused while being read rather than by
    // its name.
    WriteWholeFile(m_dir.File("noise.ifc"), Bytes(5000, 0x42));
    // The link and the "./" path name the source by another spelling; both must be recognised as
    // the same file, not just compared as strings.
    ASSERT_EQ(symlink(source.c_str(), m_dir.File("link.ifu").c_str()), 0);
    struct Case {
        std::string from, to, message;
    };
    const Case cases[] = {
        {m_dir.File("raw.img"), m_dir.File("x.ifc"), "Only files of type .IFU, .IFC and .EXE are supported."},
        {m_dir.File("noise.ifc"), m_dir.File("x.ifu"), m_dir.File("noise.ifc") + " does not contain a valid"},
        {source, source, "The out file name cannot be the same as the in file name."},
        {source, m_dir.File("link.ifu"), "The out file name cannot be the same as the in file name."},
        {source, m_dir.Path() + "/./s.ifu", "The out file name cannot be the same as the in file name."},
        {source, "/dev/null", "/dev/null is not a file."},
    };
    const Bytes before = ReadWholeFile(source);
    for (const Case& c : cases) {
        TestContext context;
        EXPECT_EQ(Convert(c.from, c.to, context), 1) << c.to;
        ASSERT_EQ(context.ui.messages.size(), 1u) << c.to;
        // rfind with position 0 tests for a prefix; the invalid-file message continues past the
        // expected words.
        EXPECT_EQ(context.ui.messages[0].rfind(c.message, 0), 0u) << context.ui.messages[0];
    }
    // Every refusal must leave the source byte for byte unchanged and create no destination.
    EXPECT_EQ(ReadWholeFile(source), before);
    EXPECT_FALSE(platform::PathExists(m_dir.File("x.ifc")));
}

// Without the stub program no self-extracting file can be made: the creation
// fails with its message at the start and the file is removed.
TEST_F(ImageOpsTest, SelfExtractingWithoutStub) {
    const std::string source = Make("s.ifc");
    TestContext context;
    EXPECT_LT(Convert(source, m_dir.File("out.exe"), context, source), 0); // a file that carries no stub
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_NE(context.ui.messages[0].find("does not carry a complete self-extracting program"),
              std::string::npos);
    // The partly written .exe is removed after the failure.
    EXPECT_FALSE(platform::PathExists(m_dir.File("out.exe")));
}

TEST_F(ImageOpsTest, CheckFindsIntactAndCorruptFiles) {
    for (const auto& [file, method] :
         {std::pair{"k.ifu", 1}, std::pair{"k-rle.ifc", 1}, std::pair{"k-bz.ifc", 0}}) {
        TestContext context;
        EXPECT_EQ(Check(Make(file, method), context), 1) << file;
        ASSERT_EQ(context.ui.messages.size(), 1u);
        EXPECT_EQ(context.ui.messages[0], "File content has been verified and is OK.");
    }
    // One byte flipped in the data region of an IFU file.
    const std::string path = Make("flip.ifu");
    Bytes file = ReadWholeFile(path);
    // XOR with 1 flips a single bit, and CRC-32 detects every single-bit error, so the check must
    // call the file corrupt.
    file[1000 * 512 + 17] ^= 0x01;
    WriteWholeFile(path, file);
    TestContext context;
    EXPECT_EQ(Check(path, context), 0);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_EQ(context.ui.messages[0], "File content is corrupt.");
}

TEST_F(ImageOpsTest, CancelledCheckTellsNothing) {
    const std::string path = Make("k.ifu");
    TestContext context;
    // Cancels after the first block, so the check ends without a verdict: Check gives 0 and
    // nothing is shown.
    context.onPost = [&](ProgressEvent event, std::uint32_t) {
        if (event == ProgressEvent::BlockDone) {
            context.cancel = true;
        }
    };
    EXPECT_EQ(Check(path, context), 0);
    EXPECT_TRUE(context.ui.messages.empty());
}

TEST_F(ImageOpsTest, DescriptionChangeTouchesOnlyTheSections) {
    const std::string program = MakeStandInProgram(m_dir.Path());
    for (const char* file : {"d.ifu", "d.ifc", "d.exe"}) {
        const std::string path = Make(file, 1, program);
        CImageFile before;
        ASSERT_TRUE(ReadFacts(path, before));
        const Bytes old = ReadWholeFile(path);
        // The first text grows the description and contains <, & and quotes that must come back
        // unchanged; the empty one then shrinks it again.
        for (const std::string description :
             {"A much longer description than before, with <xml> & \"quotes\"", ""}) {
            RecordingUi ui;
            ASSERT_TRUE(Describe(ui, path, description)) << file;
            EXPECT_TRUE(ui.messages.empty());
            CImageFile after;
            ASSERT_TRUE(ReadFacts(path, after));
            EXPECT_EQ(after.FileInfo().Description, description);
            // The data and stub regions keep their offsets, so only what follows the data region
            // is rewritten.
            EXPECT_EQ(after.Trailer().Data, before.Trailer().Data);
            EXPECT_EQ(after.Trailer().Stub, before.Trailer().Stub);
            EXPECT_EQ(after.FileInfo().Crc32, before.FileInfo().Crc32);
            EXPECT_EQ(after.Settings(), before.Settings());
            // The stub and the data region are the same bytes.
            EXPECT_EQ(Part(ReadWholeFile(path), 0, before.Trailer().Data.end),
                      Part(old, 0, before.Trailer().Data.end));
        }
    }
    RecordingUi ui;
    WriteWholeFile(m_dir.File("raw.img"), m_data);
    // A raw image is refused with the same message the conversion gives.
    EXPECT_FALSE(Describe(ui, m_dir.File("raw.img"), "x"));
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"Only files of type .IFU, .IFC and .EXE are supported."}));
}

// When the new sections cannot be written (here: the file may not grow), the
// old ones are put back and the file reads as before.
TEST_F(ImageOpsTest, FailedDescriptionChangeLeavesTheFileAsItWas) {
    const std::string path = Make("keep.ifc");
    const Bytes old = ReadWholeFile(path);
    // The current file size limit is saved so that it can be restored after the attempt.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
    // process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // The soft limit equals the present size, so the file cannot grow by a single byte.
    limit.rlim_cur = old.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    RecordingUi ui;
    // 5000 characters make the sections larger than before, so writing them has to cross the
    // limit.
    const bool changed = Describe(ui, path, std::string(5000, 'x'));
    // Limit and signal handler are restored before any assertion, since a failing ASSERT returns
    // early and would leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(changed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("The image file has been left as it was."), std::string::npos)
        << ui.messages[0];
    // The file must be byte for byte as before, not merely readable.
    EXPECT_EQ(ReadWholeFile(path), old);
    CImageFile facts;
    ASSERT_TRUE(ReadFacts(path, facts));
    EXPECT_EQ(facts.FileInfo().Description, "source description");
}

} // namespace
