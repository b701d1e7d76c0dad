// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a drive into an image file as one task: what it leaves behind, in
// which order it asks, and the bad sectors it hands to the front end.
#include "core/tasks/readdisktask.h"

#include "core/ops/opsfixture.h"
#include "platform/filesystem.h"

namespace {

// A front end that lists bad sectors itself, as the window does.
class ListingUi : public RecordingUi {
public:
    std::vector<BadSectorList> lists;
    void ShowBadSectors(const BadSectorList& list) override { lists.push_back(list); }
};

class ReadDiskTaskTest : public OpsFixture {
protected:
    void SetUp() override {
        AddDisk("sda", 2000, 1063);
        m_disk = DeviceBytes("sda");
    }

    // Reads /dev/sda with the worker on m_context, talking through `ui`.
    TaskOutcome Read(const ReadDiskRequest& request, UserInterface& ui) {
        ReadDiskTask task({ui, m_settings, RunOn(m_context)});
        const TaskOutcome outcome = task.Run(request, [this] {
            ++m_driveAsked;
            return std::optional<CDiskDrive>(Physical("/dev/sda"));
        });
        m_badSectors = task.BadSectors();
        return outcome;
    }
    TaskOutcome Read(const ReadDiskRequest& request) { return Read(request, m_context.ui); }

    static ReadDiskRequest To(const std::string& path) {
        ReadDiskRequest request;
        request.path = path;
        request.askBeforeReplacing = false;
        return request;
    }

    TestContext m_context;
    Bytes m_disk;
    int m_driveAsked = 0;
    BadSectorList m_badSectors;
};

// A read that does not complete leaves no new file; one that stood there
// before stays as it was.
TEST_F(ReadDiskTaskTest, UnfinishedFilesAreRemoved) {
    struct Case {
        const char* name;
        bool readBadSectors;
        bool cancel;
        bool fileBefore;
        TaskOutcome outcome;
    };
    const Case cases[] = {
        {"failed.ifc", false, false, false, TaskOutcome::Failed},
        {"failed-replaced.ifu", false, false, true, TaskOutcome::Failed},
        {"cancelled.ifc", true, true, false, TaskOutcome::Cancelled},
        {"cancelled.img", true, true, true, TaskOutcome::Cancelled},
    };
    m_system.Get("sda").unreadable = {1500};
    for (const Case& c : cases) {
        m_context.cancel = false;
        m_context.onPost = [&](ProgressEvent event, std::uint32_t) {
            if (c.cancel && event == ProgressEvent::BlockDone) {
                m_context.cancel = true;
            }
        };
        m_settings.ReadBadSectors = c.readBadSectors ? 1 : 0;
        const std::string path = m_dir.File(c.name);
        if (c.fileBefore) {
            WriteWholeFile(path, Bytes(100, 7));
        }
        EXPECT_EQ(Read(To(path)), c.outcome) << c.name;
        if (c.fileBefore) {
            EXPECT_EQ(ReadWholeFile(path), Bytes(100, 7)) << c.name;
        } else {
            EXPECT_FALSE(platform::PathExists(path)) << c.name;
        }
    }
}

TEST_F(ReadDiskTaskTest, ReplacingAFile) {
    struct Case {
        bool ask;
        bool answer;
        TaskOutcome outcome;
    };
    for (const Case& c : {Case{true, false, TaskOutcome::Refused}, Case{true, true, TaskOutcome::Completed},
                          Case{false, false, TaskOutcome::Completed}}) {
        const std::string path = m_dir.File("old.img");
        WriteWholeFile(path, Bytes(100, 7));
        ReadDiskRequest request = To(path);
        request.askBeforeReplacing = c.ask;
        RecordingUi ui;
        ui.answer = c.answer;
        EXPECT_EQ(Read(request, ui), c.outcome);
        EXPECT_EQ(ui.questions.size(), c.ask ? 1u : 0u);
        EXPECT_EQ(ReadWholeFile(path), c.outcome == TaskOutcome::Completed ? m_disk : Bytes(100, 7));
    }
}

// Unreadable sectors kept as markers: the read completes and hands the list to
// the front end, as data for a window and as text for the terminal.
TEST_F(ReadDiskTaskTest, BadSectorsAsDataAndText) {
    m_system.Get("sda").unreadable = {1501, 20};
    EXPECT_EQ(Read(To(m_dir.File("bad.ifc"))), TaskOutcome::Completed);
    EXPECT_EQ(m_badSectors.Sectors(), (std::vector<std::uint64_t>{21, 1502}));
    EXPECT_EQ(m_badSectors.SectorsProcessed(), 2000u);
    EXPECT_EQ(m_badSectors.BytesPerSector(), 512u);
    EXPECT_EQ(m_badSectors.Offset(1502), 1501u * 512);
    ASSERT_EQ(m_context.ui.messages.size(), 1u);
    EXPECT_EQ(m_context.ui.messages[0], m_badSectors.Text());
    EXPECT_EQ(m_context.ui.messages[0].rfind("Bad Sectors\n2 (1.00 kB) of 2 000 (1000.00 kB), 0.10 %\n", 0),
              0u)
        << m_context.ui.messages[0];

    ListingUi window;
    EXPECT_EQ(Read(To(m_dir.File("bad.ifu")), window), TaskOutcome::Completed);
    ASSERT_EQ(window.lists.size(), 1u);
    EXPECT_EQ(window.lists[0], m_badSectors);
    EXPECT_TRUE(window.messages.empty());

    // A read without bad sectors shows nothing.
    m_system.Get("sda").unreadable.clear();
    EXPECT_EQ(Read(To(m_dir.File("good.ifu")), window), TaskOutcome::Completed);
    EXPECT_EQ(window.lists.size(), 1u);
    EXPECT_TRUE(m_badSectors.Empty());
}

// The command line's settings file is loaded before the drive is looked for;
// the window's is chosen for a self-extracting image only, once every check
// has passed. Neither leaves a file when it fails.
TEST_F(ReadDiskTaskTest, WizardSettingsFiles) {
    ReadDiskRequest cli = To(m_dir.File("cli.exe"));
    cli.settingsFile = m_dir.File("missing.ssf");
    EXPECT_EQ(Read(cli), TaskOutcome::Refused);
    EXPECT_EQ(m_driveAsked, 0);
    ASSERT_EQ(m_context.ui.messages.size(), 1u);
    EXPECT_NE(m_context.ui.messages[0].find("missing.ssf"), std::string::npos) << m_context.ui.messages[0];
    EXPECT_FALSE(platform::PathExists(cli.path));

    struct Case {
        const char* file;
        bool answered; // the window's chooser gives a file (one that does not load)
        bool declined; // the file exists and the user does not want it replaced
        int choices;
    };
    const Case cases[] = {
        {"plain.ifu", true, false, 0},   // not self-extracting: nothing to choose
        {"declined.exe", true, true, 0}, // refused before the choice
        {"cancelled.exe", false, false, 1},
        {"unloadable.exe", true, false, 1},
    };
    for (const Case& c : cases) {
        RecordingUi ui;
        int choices = 0;
        ReadDiskRequest window = To(m_dir.File(c.file));
        window.askBeforeReplacing = true;
        if (c.declined) {
            WriteWholeFile(window.path, Bytes(10, 1));
        }
        window.chooseSettingsFile = [&]() -> std::optional<std::string> {
            ++choices;
            return c.answered ? std::optional<std::string>(m_dir.File("missing.ssf")) : std::nullopt;
        };
        const TaskOutcome outcome = Read(window, ui);
        EXPECT_EQ(choices, c.choices) << c.file;
        const bool completed = std::string(c.file) == "plain.ifu";
        EXPECT_EQ(outcome, completed ? TaskOutcome::Completed : TaskOutcome::Refused) << c.file;
        EXPECT_EQ(platform::PathExists(window.path), completed || c.declined) << c.file;
        // Only the loader speaks, and only for the file it could not load.
        EXPECT_EQ(ui.messages.size(), std::string(c.file) == "unloadable.exe" ? 1u : 0u) << c.file;
    }
}

} // namespace
