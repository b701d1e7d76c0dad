// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/progressdisplay.h"
#include "core/frontend/userinterface.h"
#include "core/ops/operation.h"
#include "core/ops/operationcode.h"
#include "core/ops/operationoptions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Runs one long operation: starts its worker on a thread of its own, turns the
// worker's progress events into display texts for the front end, carries the
// worker's messages and questions over to the front end's thread, passes a
// cancel request on, and ends with Completed, Cancelled or Failed.
//
// Everything but the worker runs on the front end's thread (the thread that
// constructs the runner and calls Run, or Start and ProcessEvents). Progress
// figures come from the operation's counter; block events are shown at most
// once per 100 milliseconds, the final update always.
class OperationRunner {
public:
    using TickSource = std::function<std::uint32_t()>;

    // `tick` is the millisecond clock for the display throttle and the figures
    // (the system's monotonic clock when empty).
    OperationRunner(Operation& operation, UserInterface& ui, const OperationOptions& options,
                    TickSource tick = {});
    // Cancels and waits for a worker that is still running; questions it asks
    // from then on are answered No.
    ~OperationRunner();
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    // Runs the operation to its end, waiting on the calling thread and polling
    // the front end's cancel request. Can be called once.
    OperationResult Run();

    // The parts of Run, for a front end with an event loop of its own (the
    // progress dialog). `wake` is called from the worker thread whenever events
    // arrive for an empty queue, except that finished blocks call it at most
    // once per kPollInterval: the front end also calls ProcessEvents on a timer
    // of that interval, on its thread. Start returns false when the worker
    // could not be started (the runner has then ended with Failed, after
    // showing why) and on a second call.
    bool Start(std::function<void()> wake);
    // Handles the queued events; true once the operation has ended.
    bool ProcessEvents();
    // Waits until events arrive or the timeout passes.
    void WaitForEvents(std::chrono::milliseconds timeout);
    // The Cancel button: sets the flag the worker polls and shows a final
    // update. The result is Cancelled when the worker then finishes normally.
    void Cancel();

    bool Ended() const { return m_ended; }
    OperationResult Result() const { return m_result; }
    bool CancelRequested() const { return m_cancel.load(); }
    bool WorkerRunning() const { return m_running.load(); }
    const ProgressDisplay& Display() const { return m_display; }

    // How often Run wakes up while nothing happens, to poll the cancel request.
    static constexpr std::chrono::milliseconds kPollInterval{50};
    // Block events closer together than this are not shown.
    static constexpr std::uint32_t kUpdateIntervalMs = 100;

private:
    class Context;
    class WorkerUi;

    // A question or message from the worker, answered on the front end's thread.
    struct Request {
        bool question = false;
        bool note = false; // a remark that needs no answer
        std::string text;
        MessageIcon icon = MessageIcon::None;
        bool done = false;
        bool answer = false;
    };
    struct Entry {
        ProgressEvent event = ProgressEvent::Starting;
        std::uint32_t phase = 0;
        Request* request = nullptr; // a request instead of an event
    };

    void WorkerMain();
    int RunWorker();
    void Push(const Entry& entry);
    bool TakeWake(bool wasEmpty, bool blockEvent); // under m_mutex, after queueing
    void WakeFrontEnd();
    bool Ask(Request& request); // worker thread: queue the request and wait
    void Handle(const Entry& entry);
    void Answer(Request& request);
    void ShowFigures(ProgressEvent event, std::uint32_t phase, std::uint32_t now);
    void End(OperationResult result);
    std::uint32_t Now() const;

    Operation& m_operation;
    UserInterface& m_ui;
    OperationOptions m_options;
    TickSource m_tick;
    OperationCode m_code;
    std::string m_statusName;

    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};

    std::mutex m_mutex;
    std::condition_variable m_eventsArrived; // for the front end's waits
    std::condition_variable m_answered;      // for the worker's requests
    std::deque<Entry> m_queue;               // guarded by m_mutex
    // When a block event last woke the front end, and whether the queue holds
    // an event it was not woken for; both guarded by m_mutex.
    std::chrono::steady_clock::time_point m_blockWake;
    bool m_unannounced = false;
    bool m_closing = false; // guarded by m_mutex
    std::function<void()> m_wake;
    std::unique_ptr<Context> m_context;

    std::thread m_thread;
    bool m_started = false;
    bool m_ended = false;
    OperationResult m_result = OperationResult::Failed;
    ProgressDisplay m_display;
    std::optional<std::uint32_t> m_lastUpdate;
};
