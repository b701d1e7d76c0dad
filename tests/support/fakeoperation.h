// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/progresscounter.h"
#include "core/frontend/userinterface.h"
#include "core/ops/operation.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A gate a test opens once; whoever waits at it blocks until then.
class Gate {
public:
    void Open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A worker that moves `blocks` blocks of `blockSize` bytes through its counter,
// following the worker contract: Starting, BlockDone after every block, the
// cancel flag polled after every block, FinalUpdate after the loop.
class FakeOperation : public Operation {
public:
    OperationCode code = OperationCode::ReadDisk;
    std::string name = "/dev/fake";
    int blocks = 8;
    std::uint64_t blockSize = 65536;
    std::uint32_t phase = 0;
    // Called before block i (0-based) and once more with i == blocks after the
    // loop; a test uses it to hold the worker or to stamp the clock.
    std::function<void(int, OperationContext&)> beforeBlock;
    // A failure: after `failAt` blocks the worker shows `failText` and returns -3.
    int failAt = -1;
    std::string failText = "Failed to read sector 5 on /dev/fake.";

    std::atomic<int> blocksDone{0};
    std::atomic<int> closedAfterFailure{0};
    std::atomic<bool> ran{false};

    OperationCode Code() const override { return code; }
    std::string StatusName() const override { return name; }
    const ProgressCounter& Counter() const override { return m_counter; }

    int Run(OperationContext& context) override {
        ran = true;
        context.PostStarting();
        m_counter.StartAt(m_startTick, blockSize * static_cast<std::uint64_t>(blocks), 0);
        for (int i = 0; i < blocks; ++i) {
            if (beforeBlock) {
                beforeBlock(i, context);
            }
            if (i == failAt) {
                context.Ui().ShowMessage(failText, MessageIcon::None);
                return -3;
            }
            m_counter.Add(blockSize);
            ++blocksDone;
            context.PostBlockDone(phase);
            if (context.CancelRequested()) {
                break;
            }
        }
        if (beforeBlock) {
            beforeBlock(blocks, context);
        }
        context.PostFinalUpdate();
        return 0;
    }
    void CloseAfterFailure() override { ++closedAfterFailure; }

    void SetStartTick(std::uint32_t tick) { m_startTick = tick; }

private:
    ProgressCounter m_counter;
    std::uint32_t m_startTick = 0;
};

// A front end that records what it was asked to show. Every call must come on
// the thread that made it.
class RecordingUi : public UserInterface {
public:
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<ProgressDisplay> displays;
    std::vector<EndSound> sounds;
    std::vector<std::string> notes;
    std::vector<std::string> outcomes; // the runner's last lines
    std::vector<std::string>
        calls; // "message", "question", "progress", "finished", "outcome", "sound", "note", in order
    bool answer = false;
    std::function<bool()> cancelPending;
    int idles = 0;
    std::thread::id owner = std::this_thread::get_id();
    bool wrongThread = false;

    void ShowMessage(const std::string& text, MessageIcon) override {
        Note("message");
        messages.push_back(text);
    }
    bool AskYesNo(const std::string& question) override {
        Note("question");
        questions.push_back(question);
        return answer;
    }
    void ProgressChanged(const ProgressDisplay& display) override {
        Note("progress");
        displays.push_back(display);
    }
    void ProgressIdle() override { ++idles; }
    void ProgressFinished() override { Note("finished"); }
    void PlayEndSound(EndSound sound) override {
        Note("sound");
        sounds.push_back(sound);
    }
    bool CancelPending() override { return cancelPending && cancelPending(); }
    void ShowNote(const std::string& text) override {
        Note("note");
        notes.push_back(text);
    }
    void ShowOutcome(const std::string& line) override {
        Note("outcome");
        outcomes.push_back(line);
    }

    // The status lines shown, in order, without repeats.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> result;
        for (const ProgressDisplay& display : displays) {
            if (result.empty() || result.back() != display.status) {
                result.push_back(display.status);
            }
        }
        return result;
    }

private:
    void Note(const char* what) {
        if (std::this_thread::get_id() != owner) {
            wrongThread = true;
        }
        calls.emplace_back(what);
    }
};
