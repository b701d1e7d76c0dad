// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and erasing drives as tasks: the order of their steps, the question
// each front end asks or not, the protection of the running system's disk as
// the settings have it, and the four passes of the secure erase.
#include "core/ops/opsfixture.h"
#include "core/ops/readdiskoperation.h"
#include "core/tasks/erasetask.h"
#include "core/tasks/writedisktask.h"

namespace {

enum class Kind { Write, Erase };

class DriveTasksTest : public OpsFixture {
protected:
    void SetUp() override {
        AddDisk("sda", 2000);
        AddDisk("sdb", 2000, 1000);
        WriteWholeFile(m_system.Get("sdb").file, Bytes(2000 * 512, 0xEE));
        TestContext context;
        CDiskDrive source = Physical("/dev/sda");
        CImageFile image;
        image.SetFileName(m_image);
        ReadDiskOperation read(source, image);
        ASSERT_EQ(read.Run(context), 0);
    }

    // Runs the task on /dev/sdb, the worker on `context`.
    TaskOutcome Run(Kind kind, bool confirmOverwrite) {
        return Run(kind, confirmOverwrite, false, m_context);
    }
    TaskOutcome Run(Kind kind, bool confirmOverwrite, bool secure, TestContext& context) {
        const TaskFrontEnd frontEnd{context.ui, m_settings, RunOn(context)};
        const DriveSource drive = [this] {
            ++m_driveAsked;
            return std::optional<CDiskDrive>(Physical("/dev/sdb"));
        };
        if (kind == Kind::Write) {
            return WriteDiskTask(frontEnd).Run({m_image, confirmOverwrite, std::nullopt, std::nullopt},
                                               drive);
        }
        return EraseTask(frontEnd).Run({secure, confirmOverwrite}, drive);
    }

    // What /dev/sdb holds after the task completed.
    Bytes Result(Kind kind) { return kind == Kind::Write ? DeviceBytes("sda") : Bytes(2000 * 512, 0); }

    std::string m_image = m_dir.File("sda.ifc");
    TestContext m_context;
    int m_driveAsked = 0;
};

TEST_F(DriveTasksTest, TheImageIsReadBeforeTheDriveIsLookedFor) {
    m_image = m_dir.File("missing.ifc");
    EXPECT_EQ(Run(Kind::Write, false), TaskOutcome::Refused);
    EXPECT_EQ(m_driveAsked, 0);
    ASSERT_EQ(m_context.ui.messages.size(), 1u);
    EXPECT_EQ(m_context.ui.messages[0].rfind("Failed to open " + m_image + ".", 0), 0u);
}

// The window asks before overwriting (when the settings want it); the command
// line does not. No leaves the drive untouched.
TEST_F(DriveTasksTest, OverwriteQuestion) {
    struct Case {
        Kind kind;
        bool confirm;
        std::uint32_t confirmWrite;
        bool answer;
        bool asked;
        TaskOutcome outcome;
    };
    const Case cases[] = {
        {Kind::Write, true, 1, false, true, TaskOutcome::Refused},
        {Kind::Write, true, 1, true, true, TaskOutcome::Completed},
        {Kind::Write, true, 0, false, false, TaskOutcome::Completed},
        {Kind::Write, false, 1, false, false, TaskOutcome::Completed},
        {Kind::Erase, true, 1, false, true, TaskOutcome::Refused},
        {Kind::Erase, true, 1, true, true, TaskOutcome::Completed},
        {Kind::Erase, true, 0, false, false, TaskOutcome::Completed},
        {Kind::Erase, false, 1, false, false, TaskOutcome::Completed},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.kind == Kind::Write ? "write" : "erase") + " confirm " +
                                 std::to_string(c.confirm) + " setting " + std::to_string(c.confirmWrite);
        WriteWholeFile(m_system.Get("sdb").file, Bytes(2000 * 512, 0xEE));
        m_system.Get("sdb").writeOpens = 0;
        m_context.ui.questions.clear();
        m_context.ui.answer = c.answer;
        m_settings.ConfirmWrite = c.confirmWrite;
        EXPECT_EQ(Run(c.kind, c.confirm), c.outcome) << name;
        ASSERT_EQ(m_context.ui.questions.size(), c.asked ? 1u : 0u) << name;
        if (c.asked) {
            EXPECT_EQ(m_context.ui.questions[0].rfind("This will overwrite the content of /dev/sdb ", 0), 0u)
                << m_context.ui.questions[0];
        }
        if (c.outcome == TaskOutcome::Completed) {
            EXPECT_EQ(DeviceBytes("sdb"), Result(c.kind)) << name;
        } else {
            EXPECT_EQ(DeviceBytes("sdb"), Bytes(2000 * 512, 0xEE)) << name;
            EXPECT_EQ(m_system.Get("sdb").writeOpens, 0) << name;
        }
    }
}

// The running system's disk is refused when it is opened for writing, unless
// the user turned the protection off.
TEST_F(DriveTasksTest, ProtectionFollowsTheSetting) {
    m_system.systemPaths = {"/dev/sdb"};
    for (Kind kind : {Kind::Write, Kind::Erase}) {
        for (std::uint32_t protect : {1u, 0u}) {
            WriteWholeFile(m_system.Get("sdb").file, Bytes(2000 * 512, 0xEE));
            m_system.Get("sdb").writeOpens = 0;
            m_context.ui.messages.clear();
            m_settings.ProtectCDrive = protect;
            const TaskOutcome outcome = Run(kind, false);
            if (protect != 0) {
                EXPECT_EQ(outcome, TaskOutcome::Failed);
                ASSERT_EQ(m_context.ui.messages.size(), 1u);
                EXPECT_EQ(m_context.ui.messages[0].rfind("For security reasons /dev/sdb is not allowed", 0),
                          0u);
                EXPECT_EQ(m_system.Get("sdb").writeOpens, 0);
                EXPECT_EQ(DeviceBytes("sdb"), Bytes(2000 * 512, 0xEE));
            } else {
                EXPECT_EQ(outcome, TaskOutcome::Completed);
                EXPECT_EQ(DeviceBytes("sdb"), Result(kind));
            }
        }
    }
}

// The secure erase runs its four passes through the task; cancelled after the
// second, the disk holds that pass's 0xFF and the later passes never start.
TEST_F(DriveTasksTest, SecureEraseFourPasses) {
    const std::uint32_t block = Physical("/dev/sdb").Info().BUFFERSIZE;
    const int blocks = static_cast<int>((2000 * 512 + block - 1) / block);
    for (bool cancel : {false, true}) {
        TestContext context;
        context.onPost = [&, done = 0](ProgressEvent event, std::uint32_t phase) mutable {
            if (cancel && event == ProgressEvent::BlockDone && phase == 1 && ++done == blocks) {
                context.cancel = true;
            }
        };
        const int rereads = m_system.Get("sdb").rereads;
        EXPECT_EQ(Run(Kind::Erase, false, true, context),
                  cancel ? TaskOutcome::Cancelled : TaskOutcome::Completed);
        EXPECT_EQ(DeviceBytes("sdb"), Bytes(2000 * 512, cancel ? 0xFF : 0x00)) << cancel;
        for (std::uint32_t pass = 0; pass < 4; ++pass) {
            EXPECT_EQ(context.Count(ProgressEvent::BlockDone, pass), cancel && pass > 1 ? 0 : blocks) << pass;
        }
        EXPECT_GT(m_system.Get("sdb").rereads, rereads);
    }
}

} // namespace
