// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/operationrunner.h"

#include "support/fakeoperation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

OperationOptions WithSound(bool sound) {
    OperationOptions options;
    options.PlaySound = sound;
    return options;
}

std::size_t CountOf(const std::vector<std::string>& calls, const std::string& what) {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), what));
}

TEST(OperationRunnerTest, CompletesAndShowsTheLastFigures) {
    FakeOperation operation;
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(true));
    EXPECT_EQ(runner.Run(), OperationResult::Completed);

    EXPECT_EQ(operation.blocksDone, 8);
    EXPECT_EQ(operation.Counter().BytesDone(), 8u * 65536u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ui.wrongThread);
    const std::vector<std::string> expected = {"Preparing...", "Reading from /dev/fake", "Finishing..."};
    EXPECT_EQ(ui.Statuses(), expected);
    // The final update shows the finished counter.
    const ProgressDisplay& last = ui.displays.back();
    EXPECT_EQ(last.percent, 100u);
    EXPECT_EQ(last.percentText, "100 %");
    EXPECT_EQ(last.caption, "Progress [100 %]");
    EXPECT_EQ(last.completed, "512.00 kB of 512.00 kB");
    ASSERT_EQ(ui.sounds.size(), 1u);
    EXPECT_EQ(ui.sounds[0], EndSound::Completed);
    EXPECT_EQ(ui.calls.back(), "sound");
    // The last line comes after the progress display has ended.
    ASSERT_EQ(ui.outcomes.size(), 1u);
    EXPECT_EQ(ui.outcomes[0].rfind("Completed: 512.00 kB in ", 0), 0u) << ui.outcomes[0];
    EXPECT_EQ(ui.calls[ui.calls.size() - 2], "outcome");
    EXPECT_EQ(ui.calls[ui.calls.size() - 3], "finished");
    EXPECT_EQ(operation.closedAfterFailure, 0);
    EXPECT_FALSE(runner.WorkerRunning());
}

// The cancel flag is set while the worker waits before block `holdAt` (the
// number of blocks means after the loop); the worker stops after that block.
struct CancelCase {
    int holdAt;
    int expectedBlocks;
};

class OperationRunnerCancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(OperationRunnerCancelTest, CancelEndsWithCancelledAfterTheCurrentBlock) {
    const CancelCase c = GetParam();
    FakeOperation operation;
    Gate held, release;
    operation.beforeBlock = [&](int i, OperationContext&) {
        if (i == c.holdAt) {
            held.Open();
            release.Wait();
        }
    };
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(true));
    ASSERT_TRUE(runner.Start({}));
    held.Wait();
    runner.Cancel();
    EXPECT_TRUE(runner.CancelRequested());
    release.Open();
    while (!runner.ProcessEvents()) {
        runner.WaitForEvents(OperationRunner::kPollInterval);
    }
    EXPECT_EQ(runner.Result(), OperationResult::Cancelled);
    EXPECT_EQ(operation.blocksDone, c.expectedBlocks);
    ASSERT_EQ(ui.sounds.size(), 1u);
    EXPECT_EQ(ui.sounds[0], EndSound::Cancelled);
    EXPECT_EQ(ui.Statuses().back(), "Finishing...");
    EXPECT_EQ(CountOf(ui.calls, "outcome"), 1u);
    EXPECT_EQ(ui.outcomes.at(0),
              "Cancelled after " + std::to_string(c.expectedBlocks * 64) + ".00 kB of 512.00 kB.");
    EXPECT_EQ(operation.closedAfterFailure, 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, OperationRunnerCancelTest,
                         ::testing::Values(CancelCase{0, 1},   // before the first block
                                           CancelCase{3, 4},   // in the middle
                                           CancelCase{8, 8})); // after the last block

TEST(OperationRunnerTest, CancelAfterTheWorkerEndedStillEndsCancelled) {
    FakeOperation operation;
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(false));
    ASSERT_TRUE(runner.Start({}));
    while (runner.WorkerRunning()) {
        runner.WaitForEvents(OperationRunner::kPollInterval);
    }
    runner.Cancel();
    EXPECT_TRUE(runner.ProcessEvents());
    EXPECT_EQ(runner.Result(), OperationResult::Cancelled);
    EXPECT_EQ(operation.blocksDone, 8);
    EXPECT_TRUE(ui.sounds.empty()); // sounds are off
}

TEST(OperationRunnerTest, FailureShowsTheWorkersMessageFirstAndClosesTheObjects) {
    FakeOperation operation;
    operation.failAt = 5;
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(true));
    EXPECT_EQ(runner.Run(), OperationResult::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], operation.failText);
    EXPECT_LT(std::find(ui.calls.begin(), ui.calls.end(), "message"),
              std::find(ui.calls.begin(), ui.calls.end(), "finished"));
    ASSERT_EQ(ui.outcomes.size(), 1u);
    EXPECT_EQ(ui.outcomes[0], "Failed after 320.00 kB of 512.00 kB.");
    EXPECT_EQ(ui.calls.back(), "outcome");
    EXPECT_EQ(operation.closedAfterFailure, 1);
    EXPECT_TRUE(ui.sounds.empty());
    EXPECT_FALSE(ui.wrongThread);
}

TEST(OperationRunnerTest, FailureAfterCancelIsStillAFailure) {
    FakeOperation operation;
    operation.failAt = 2;
    Gate held, release;
    operation.beforeBlock = [&](int i, OperationContext&) {
        if (i == 2) {
            held.Open();
            release.Wait();
        }
    };
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(true));
    ASSERT_TRUE(runner.Start({}));
    held.Wait();
    runner.Cancel();
    release.Open();
    while (!runner.ProcessEvents()) {
        runner.WaitForEvents(OperationRunner::kPollInterval);
    }
    EXPECT_EQ(runner.Result(), OperationResult::Failed);
    EXPECT_EQ(operation.closedAfterFailure, 1);
    EXPECT_TRUE(ui.sounds.empty());
}

TEST(OperationRunnerTest, SoundsFollowTheSettingAndNeverEndACheck) {
    struct Case {
        OperationCode code;
        bool playSound;
        std::size_t sounds;
    };
    const Case cases[] = {
        {OperationCode::ReadDisk, true, 1},        {OperationCode::WriteDisk, true, 1},
        {OperationCode::CheckImage, true, 0},      {OperationCode::EraseDisk, false, 0},
        {OperationCode::SecureEraseDisk, true, 1},
    };
    for (const Case& c : cases) {
        FakeOperation operation;
        operation.code = c.code;
        RecordingUi ui;
        OperationRunner runner(operation, ui, WithSound(c.playSound));
        EXPECT_EQ(runner.Run(), OperationResult::Completed);
        EXPECT_EQ(ui.sounds.size(), c.sounds) << static_cast<int>(c.code);
    }
}

TEST(OperationRunnerTest, UnknownOperationFailsWithoutRunningTheWorker) {
    FakeOperation operation;
    operation.code = static_cast<OperationCode>(4);
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(true));
    EXPECT_EQ(runner.Run(), OperationResult::Failed);
    EXPECT_FALSE(operation.ran);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The operation with code 4 is unknown.");
}

TEST(OperationRunnerTest, WorkerQuestionsAreAskedOnTheFrontEndsThread) {
    for (bool answer : {true, false}) {
        FakeOperation operation;
        std::atomic<int> answers{-1};
        operation.beforeBlock = [&](int i, OperationContext& context) {
            if (i == 1) {
                answers = context.Ui().AskYesNo("Go on?") ? 1 : 0;
            }
        };
        RecordingUi ui;
        ui.answer = answer;
        OperationRunner runner(operation, ui, WithSound(false));
        EXPECT_EQ(runner.Run(), OperationResult::Completed);
        EXPECT_EQ(answers, answer ? 1 : 0);
        EXPECT_EQ(ui.questions, std::vector<std::string>{"Go on?"});
        EXPECT_FALSE(ui.wrongThread);
    }
}

// The worker stamps the clock before each block and then waits for a message
// round trip, so that the runner handles each block event at a known tick.
TEST(OperationRunnerTest, BlockUpdatesAreThinnedToOnePer100Milliseconds) {
    const std::uint32_t stamps[] = {1000, 1050, 1099, 1100, 1150, 1250, 1251};
    std::atomic<std::uint32_t> clock{1000};
    FakeOperation operation;
    operation.blocks = 7;
    operation.SetStartTick(1000);
    operation.beforeBlock = [&](int i, OperationContext& context) {
        if (i > 0) {
            context.Ui().ShowMessage("sync", MessageIcon::None); // the previous block event is handled
        }
        clock = i < 7 ? stamps[i] : 1300;
    };
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(false), [&] { return clock.load(); });
    EXPECT_EQ(runner.Run(), OperationResult::Completed);

    // Blocks at 1000, 1100 and 1250 are shown; the final update at 1300 always.
    std::vector<std::uint64_t> shownPercents;
    for (const ProgressDisplay& display : ui.displays) {
        if (display.status == "Reading from /dev/fake") {
            shownPercents.push_back(display.percent);
        }
    }
    EXPECT_EQ(shownPercents, (std::vector<std::uint64_t>{14, 57, 85, 100}));
    EXPECT_EQ(CountOf(ui.calls, "progress"), 1u + 4u + 1u); // Preparing, 3 blocks + final, Finishing
}

// 20 MiB in 1 MiB blocks; the worker waits before block 10 until the front end
// cancels, stamping the clock to 10 seconds after the start. It then moves one
// more block, so the final update shows 11 MiB after 10 seconds.
TEST(OperationRunnerTest, FiguresComeFromTheCounterAtTheRunnersClock) {
    std::atomic<std::uint32_t> clock{0};
    FakeOperation operation;
    operation.blocks = 20;
    operation.blockSize = 1048576;
    std::atomic<bool> waiting{false};
    operation.beforeBlock = [&](int i, OperationContext& context) {
        if (i == 10) {
            clock = 9999; // elapsed 9999 + 1 ms
            waiting = true;
            while (!context.CancelRequested()) {
                std::this_thread::yield();
            }
        }
    };
    RecordingUi ui;
    ui.cancelPending = [&] { return waiting.load(); };
    OperationRunner runner(operation, ui, WithSound(false), [&] { return clock.load(); });
    EXPECT_EQ(runner.Run(), OperationResult::Cancelled);
    EXPECT_EQ(operation.blocksDone, 11);

    const ProgressDisplay& last = ui.displays.back();
    EXPECT_EQ(last.status, "Finishing...");
    EXPECT_EQ(last.percent, 55u);
    EXPECT_EQ(last.percentText, "55 %");
    EXPECT_EQ(last.caption, "Progress [55 %]");
    EXPECT_EQ(last.completed, "11.00 MB of 20.00 MB");
    EXPECT_EQ(last.speed, "1.1 MB/s");                             // 11534336 B / 10 s
    EXPECT_EQ(last.time, "00:00:10 elapsed / 00:00:08 remaining"); // 9 MiB at 1153433 B/s
}

TEST(OperationRunnerTest, FrontEndCancelRequestIsPolledWhileWaiting) {
    FakeOperation operation;
    operation.blocks = 1000;
    std::atomic<bool> waiting{false};
    operation.beforeBlock = [&](int i, OperationContext& context) {
        if (i == 3) {
            // Wait here until the runner has passed the cancel request on.
            waiting = true;
            while (!context.CancelRequested()) {
                std::this_thread::yield();
            }
        }
    };
    RecordingUi ui;
    int yes = 0;
    ui.cancelPending = [&] {
        const bool pending = waiting.load();
        yes += pending ? 1 : 0;
        return pending;
    };
    OperationRunner runner(operation, ui, WithSound(true));
    EXPECT_EQ(runner.Run(), OperationResult::Cancelled);
    EXPECT_EQ(operation.blocksDone, 4);
    EXPECT_EQ(yes, 1); // not asked again once cancelling
}

TEST(OperationRunnerTest, DestroyingARunnerAnswersAWaitingQuestionNo) {
    FakeOperation operation;
    std::atomic<int> answer{-1};
    Gate asked;
    operation.beforeBlock = [&](int i, OperationContext& context) {
        if (i == 0) {
            asked.Open();
            answer = context.Ui().AskYesNo("Go on?") ? 1 : 0;
        }
    };
    RecordingUi ui;
    ui.answer = true;
    {
        OperationRunner runner(operation, ui, WithSound(false));
        ASSERT_TRUE(runner.Start({}));
        asked.Wait();
        // Nobody processes events: the destructor must not hang.
    }
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_LE(operation.blocksDone, 1);
}

TEST(OperationRunnerTest, WakeIsCalledWhenEventsArrive) {
    FakeOperation operation;
    std::atomic<int> wakes{0};
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(false));
    ASSERT_TRUE(runner.Start([&] { ++wakes; }));
    while (!runner.ProcessEvents()) {
        runner.WaitForEvents(OperationRunner::kPollInterval);
    }
    EXPECT_EQ(runner.Result(), OperationResult::Completed);
    EXPECT_GE(wakes, 1);
    EXPECT_FALSE(runner.Start({})); // one run per runner
}

// A block event that did not wake the front end must not hold back the events
// behind it. The worker pauses before each of its two blocks, long enough for
// the front end to fall asleep in between, too briefly for the second block to
// wake it again; the final update and the end follow at once and must wake it,
// not the timeout.
TEST(OperationRunnerTest, TheEndWakesTheFrontEndBehindAQuietBlock) {
    FakeOperation operation;
    operation.blocks = 2;
    operation.beforeBlock = [&operation](int i, OperationContext&) {
        if (i < operation.blocks) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(false));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runner.Start([] {}));
    while (!runner.ProcessEvents()) {
        runner.WaitForEvents(std::chrono::seconds(20));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(runner.Result(), OperationResult::Completed);
    EXPECT_EQ(ui.displays.back().percent, 100u);
}

// A worker that finishes a block every 100 microseconds, as a fast drive does
// with small blocks, wakes the front end about once per poll interval, not once
// per block; the figures still move while it runs and end at the last block.
TEST(OperationRunnerTest, FastBlocksWakeTheFrontEndOncePerPollInterval) {
    FakeOperation operation;
    operation.blocks = 2000;
    operation.beforeBlock = [](int, OperationContext&) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    };
    std::atomic<int> wakes{0};
    RecordingUi ui;
    OperationRunner runner(operation, ui, WithSound(false));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runner.Start([&] { ++wakes; }));
    while (!runner.ProcessEvents()) {
        runner.WaitForEvents(OperationRunner::kPollInterval);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(runner.Result(), OperationResult::Completed);
    // Starting, the final update and the end wake it too.
    const auto intervals = static_cast<int>(elapsed / OperationRunner::kPollInterval);
    EXPECT_LE(wakes, 3 + intervals + 1) << "over " << intervals << " poll intervals";
    EXPECT_LT(wakes, operation.blocks / 4);
    std::size_t moving = 0;
    for (const ProgressDisplay& display : ui.displays) {
        moving += display.percent > 0 && display.percent < 100 ? 1 : 0;
    }
    EXPECT_GE(moving, 1u);
    EXPECT_EQ(ui.displays.back().percent, 100u);
}

} // namespace
