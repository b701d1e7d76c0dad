// SPDX-License-Identifier: GPL-3.0-or-later
// The tasks on image files alone as each front end runs them: converting with
// or without the replace question, the removal of a cancelled conversion, and
// the window's own way of editing a description.
#include "core/ops/opsfixture.h"
#include "core/ops/readdiskoperation.h"
#include "core/tasks/converttask.h"
#include "core/tasks/describetask.h"
#include "platform/filesystem.h"

namespace {

// Tests the conversion of an image file and the edit of its description, on an image read from a
// 2000-sector disk in SetUp. Convert runs each conversion on m_context's worker and answers
// through m_context's UI. That lets a test set the answer and onPost hooks and read the recorded
// questions and messages afterwards. m_context lives for the whole test, so looping tests clear
// what it recorded between cases.
class ImageTasksTest : public OpsFixture {
protected:
    void SetUp() override {
        AddDisk("sda", 2000);
        // A context of its own, so the read's events and messages never reach m_context, which the
        // tests check.
        TestContext context;
        CDiskDrive source = Physical("/dev/sda");
        CImageFile image;
        image.SetFileName(m_image);
        image.FileInfo().Description = "first words";
        ReadDiskOperation read(source, image);
        ASSERT_EQ(read.Run(context), 0);
    }

    TaskOutcome Convert(const std::string& destination, bool ask) {
        ConvertRequest request;
        request.source = m_image;
        request.destination = destination;
        request.askBeforeReplacing = ask;
        // RunOn(m_context) is what lets a cancel flag or onPost hook set on m_context stop this
        // conversion.
        return ConvertTask({m_context.ui, m_settings, RunOn(m_context)}).Run(request);
    }

    std::string m_image = m_dir.File("sda.ifu");
    TestContext m_context;
};

TEST_F(ImageTasksTest, ConvertReplacesAFileAsAsked) {
    struct Case {
        bool ask;
        bool answer;
        TaskOutcome outcome;
    };
    // Asked and declined leaves the old file; asked and agreed replaces it; not asked replaces it
    // with no question, whatever the answer.
    for (const Case& c : {Case{true, false, TaskOutcome::Refused}, Case{true, true, TaskOutcome::Completed},
                          Case{false, false, TaskOutcome::Completed}}) {
        // The same path each time, rewritten first, so every case meets an existing 10-byte file.
        const std::string path = m_dir.File("old.img");
        WriteWholeFile(path, Bytes(10, 1));
        m_context.ui.questions.clear();
        m_context.ui.answer = c.answer;
        EXPECT_EQ(Convert(path, c.ask), c.outcome);
        EXPECT_EQ(m_context.ui.questions.size(), c.ask ? 1u : 0u);
        // A completed conversion of the image to old.img holds exactly the disk's bytes.
        EXPECT_EQ(ReadWholeFile(path),
                  c.outcome == TaskOutcome::Completed ? DeviceBytes("sda") : Bytes(10, 1));
    }
}

TEST_F(ImageTasksTest, CancelledConversionLeavesNoFile) {
    // The cancel goes up at the first finished block, so the conversion ends partway through.
    m_context.onPost = [&](ProgressEvent event, std::uint32_t) {
        if (event == ProgressEvent::BlockDone) {
            m_context.cancel = true;
        }
    };
    const std::string path = m_dir.File("cancelled.ifc");
    EXPECT_EQ(Convert(path, false), TaskOutcome::Cancelled);
    EXPECT_FALSE(platform::PathExists(path));
    EXPECT_TRUE(m_context.ui.messages.empty());
}

// The window shows the current description for editing; Cancel there, or a
// cancel requested before, leaves the file as it is, byte for byte.
TEST_F(ImageTasksTest, EditingTheDescription) {
    struct Case {
        const char* name;
        bool cancelPending;
        std::optional<std::string> edited;
        TaskOutcome outcome;
        int edits;
    };
    // With a cancel already pending, the editor is never called and the third words never reach
    // the file.
    const Case cases[] = {
        {"edited", false, "second words", TaskOutcome::Completed, 1},
        {"cancelled in the dialog", false, std::nullopt, TaskOutcome::Refused, 1},
        {"cancel requested", true, "third words", TaskOutcome::Refused, 0},
    };
    for (const Case& c : cases) {
        CImageFile facts;
        ASSERT_TRUE(ReadFacts(m_image, facts));
        // What the editor must be shown is read back from the file, not taken from SetUp's
        // literal.
        const std::string current = facts.FileInfo().Description;
        const Bytes before = ReadWholeFile(m_image);
        RecordingUi ui;
        ui.cancelPending = [&] { return c.cancelPending; };
        int edits = 0;
        DescribeRequest request;
        request.path = m_image;
        // Ignored because editDescription is set; the file's current text is edited instead.
        request.description = "not used";
        request.editDescription = [&](const std::string& shown) {
            ++edits;
            EXPECT_EQ(shown, current);
            return c.edited;
        };
        EXPECT_EQ(DescribeTask({ui, m_settings, {}}).Run(request), c.outcome) << c.name;
        EXPECT_EQ(edits, c.edits) << c.name;
        EXPECT_TRUE(ui.messages.empty()) << c.name;
        ASSERT_TRUE(ReadFacts(m_image, facts));
        if (c.outcome == TaskOutcome::Completed) {
            EXPECT_EQ(facts.FileInfo().Description, *c.edited);
        } else {
            EXPECT_EQ(ReadWholeFile(m_image), before) << c.name;
        }
    }
}

} // namespace
