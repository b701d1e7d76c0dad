// SPDX-License-Identifier: GPL-3.0-or-later
// The main page's write step: from the chosen drive through the questions to
// the written disk, on played drives with a self-extracting image file.
#include "core/wizard/stubwritestep.h"

#include "core/environment/environmentfacts.h"
#include "core/errors/stringtable.h"
#include "core/image/imagefile.h"
#include "core/ops/operationrunner.h"
#include "core/ops/readdiskoperation.h"
#include "core/wizard/stubdrivelist.h"
#include "core/wizard/stubimage.h"
#include "image/imagefiletestdata.h"
#include "ops/opsfixture.h"

#include <deque>

namespace {

// A front end that answers its questions from a script (No once it runs out).
class ScriptedUi : public RecordingUi {
public:
    std::deque<bool> answers;
    bool AskYesNo(const std::string& question) override {
        RecordingUi::AskYesNo(question);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class StubWriteStepTest : public OpsFixture {
protected:
    void SetUp() override { CStringTable::Install(SkerrowStringTable()); }
    void TearDown() override { CStringTable::Install(DravelonStringTable()); }

    // A self-extracting image of /dev/<source> (3000 sectors) with `settings`,
    // read back as the stub reads its own file.
    void MakeStub(const std::function<void(CSelfExeSettings&)>& settings, const std::string& source = "sdb") {
        AddDisk(source, 3000);
        TestContext context;
        CDiskDrive drive = Physical("/dev/" + source);
        CImageFile made;
        made.SetStubSource(MakeStandInProgram(m_dir.Path()));
        made.SetFileName(m_dir.File(source + ".exe"));
        settings(made.Settings());
        ReadDiskOperation read(drive, made);
        ASSERT_EQ(read.Run(context), 0);
        image.Settings().Reset();
        ASSERT_EQ(OpenStubImage(m_dir.File(source + ".exe"), EnvironmentFacts(), nullptr, image).status,
                  StubImageStatus::Ready);
    }
    // /dev/<name> of `sectors` sectors, all 0xEE.
    void AddTarget(const std::string& name, std::uint64_t sectors) {
        AddDisk(name, sectors);
        WriteWholeFile(m_system.Get(name).file, Bytes(sectors * 512, 0xEE));
    }

    // Lists the drives with only physical drives shown and chooses `name`.
    void Choose(const std::string& name) {
        CSelfExeSettings s;
        s.LOGICALDRIVES = 0;
        list.Fill(ui, s);
        for (std::size_t i = 0; i < list.Items().size(); ++i) {
            list.Select(i);
            CDiskDrive drive(m_system);
            if (list.SelectedDrive(drive) && drive.Name() == name) {
                return;
            }
        }
        ADD_FAILURE() << name << " is not listed";
    }

    bool Write(OperationResult forced = OperationResult::Completed) {
        return RunStubWriteStep(ui, image, list, [&](Operation& operation, const OperationOptions& options) {
            ++runs;
            lastOptions = options;
            if (forced != OperationResult::Completed) {
                return forced;
            }
            OperationRunner runner(operation, ui, options);
            return runner.Run();
        });
    }

    CImageFile image;
    ScriptedUi ui;
    CStubDriveList list{m_system};
    int runs = 0;
    OperationOptions lastOptions;
};

TEST_F(StubWriteStepTest, WritesTheImageAfterTheOverwriteQuestion) {
    MakeStub([](CSelfExeSettings& s) {
        s.PLAYSOUND = 0;
        s.FLOPPYVERIFYWRITE = 1;
    });
    AddTarget("sdc", 3000);
    Choose("/dev/sdc");
    ui.answers = {true};
    ASSERT_TRUE(Write()) << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_EQ(DeviceBytes("sdc"), DeviceBytes("sdb"));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].rfind("This will overwrite the content of /dev/sdc", 0), 0u) << ui.questions[0];
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), "/dev/sdc was successfully created.");
    EXPECT_FALSE(lastOptions.PlaySound);
    EXPECT_TRUE(lastOptions.FloppyVerifyWrite);
    EXPECT_FALSE(lastOptions.ReadBadSectors);
}

// Every refusal and every No leaves the disk untouched, and nothing is run.
TEST_F(StubWriteStepTest, RefusalsAndNoLeaveTheDiskAlone) {
    struct Case {
        const char* what;
        std::uint64_t targetSectors;
        std::function<void(CSelfExeSettings&)> settings;
        std::deque<bool> answers;
        std::size_t questions;
        const char* message; // the start of the message shown, or nullptr for none
    } cases[] = {
        {"overwrite answered No", 3000, [](CSelfExeSettings&) {}, {false}, 1, nullptr},
        {"too small", 2000, [](CSelfExeSettings&) {}, {true}, 0, "The disk drive (1000.00 kB) is too small"},
        {"other sector count answered No",
         4000,
         [](CSelfExeSettings& s) { s.WARNSECTORS = 1; },
         {false},
         1,
         nullptr},
        {"other sector count, then overwrite answered No",
         4000,
         [](CSelfExeSettings& s) { s.WARNSECTORS = 1; },
         {true, false},
         2,
         nullptr},
    };
    // Each case has a source and a target disk of its own: sdb and sdc, sdd and sde, ...
    char letter = 'b';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = std::string("sd") + letter++;
        const std::string target = std::string("sd") + letter++;
        AddTarget(target, c.targetSectors);
        MakeStub(c.settings, source);
        const Bytes before = DeviceBytes(target);
        Choose("/dev/" + target);
        ui = ScriptedUi();
        ui.answers = c.answers;
        runs = 0;
        EXPECT_FALSE(Write());
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(DeviceBytes(target), before);
        EXPECT_EQ(ui.questions.size(), c.questions);
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].rfind(c.message, 0), 0u) << ui.messages[0];
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

// Without the questions and the notice the settings switch off, and with an
// operation that did not complete.
TEST_F(StubWriteStepTest, QuietWritesAndUnfinishedOnes) {
    MakeStub([](CSelfExeSettings& s) {
        s.CONFIRMOVERWRITE = 0;
        s.INFORMSUCCESS = 0;
    });
    AddTarget("sdc", 3000);
    Choose("/dev/sdc");
    EXPECT_TRUE(Write());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(DeviceBytes("sdc"), DeviceBytes("sdb"));

    image.Settings().INFORMSUCCESS = 1;
    for (OperationResult result : {OperationResult::Cancelled, OperationResult::Failed}) {
        EXPECT_FALSE(Write(result));
        EXPECT_TRUE(ui.messages.empty()) << "no success notice";
    }
}

TEST_F(StubWriteStepTest, NoDriveToWriteTo) {
    MakeStub([](CSelfExeSettings&) {});
    CSelfExeSettings s;
    s.LOGICALDRIVES = s.PHYSICALDRIVES = 0;
    list.Fill(ui, s);
    EXPECT_FALSE(Write());
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "There is no disk drive to write the image file to.");
}

} // namespace
