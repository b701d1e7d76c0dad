// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/operationrunner.h"

#include "core/errors/errorinfo.h"
#include "core/format/progresscounter.h"
#include "core/frontend/uitext.h"
#include "core/ops/outcometext.h"
#include "core/ops/progresstexts.h"
#include "platform/clock.h"

#include <exception>
#include <system_error>
#include <utility>

// The front end as the worker sees it: every message and question is handed to
// the front end's thread, and the worker waits for it there.
class OperationRunner::WorkerUi final : public UserInterface {
public:
    explicit WorkerUi(OperationRunner& runner) : m_runner(runner) {}

    void ShowMessage(const std::string& text, MessageIcon icon) override {
        Request request;
        request.text = text;
        request.icon = icon;
        m_runner.Ask(request);
    }
    bool AskYesNo(const std::string& question) override {
        Request request;
        request.question = true;
        request.text = question;
        return m_runner.Ask(request);
    }
    void ShowNote(const std::string& text) override {
        Request request;
        request.note = true;
        request.text = text;
        m_runner.Ask(request);
    }

private:
    OperationRunner& m_runner;
};

class OperationRunner::Context final : public OperationContext {
public:
    explicit Context(OperationRunner& runner) : m_runner(runner), m_ui(runner) {}

    void Post(ProgressEvent event, std::uint32_t phase) override {
        // The end of the operation is the runner's to report, from the worker's
        // return value.
        if (event == ProgressEvent::Succeeded || event == ProgressEvent::Failed) {
            return;
        }
        m_runner.Push(Entry{event, phase, nullptr});
    }
    bool CancelRequested() const override { return m_runner.m_cancel.load(); }
    const OperationOptions& Options() const override { return m_runner.m_options; }
    UserInterface& Ui() override { return m_ui; }

private:
    OperationRunner& m_runner;
    WorkerUi m_ui;
};

OperationRunner::OperationRunner(Operation& operation, UserInterface& ui, const OperationOptions& options,
                                 TickSource tick)
    : m_operation(operation), m_ui(ui), m_options(options), m_tick(std::move(tick)), m_code(operation.Code()),
      m_context(std::make_unique<Context>(*this)) {
    if (!m_tick) {
        m_tick = [] { return platform::TickCount(); };
    }
}

OperationRunner::~OperationRunner() {
    if (!m_thread.joinable()) {
        return;
    }
    m_cancel.store(true);
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        // Nobody will show the requests still waiting: answer them No.
        std::erase_if(m_queue, [](const Entry& entry) {
            if (entry.request) {
                entry.request->done = true;
                entry.request->answer = false;
            }
            return entry.request != nullptr;
        });
    }
    m_answered.notify_all();
    m_thread.join();
}

OperationResult OperationRunner::Run() {
    if (m_started) {
        return m_result;
    }
    if (!Start({})) {
        return m_result;
    }
    while (!ProcessEvents()) {
        if (!m_cancel.load() && m_ui.CancelPending()) {
            Cancel();
            continue;
        }
        m_ui.ProgressIdle();
        WaitForEvents(kPollInterval);
    }
    return m_result;
}

bool OperationRunner::Start(std::function<void()> wake) {
    if (m_started) {
        return false;
    }
    m_started = true;
    m_wake = std::move(wake);
    m_statusName = m_operation.StatusName();
    m_ui.ProgressStarted();
    m_running.store(true);
    try {
        m_thread = std::thread(&OperationRunner::WorkerMain, this);
    } catch (const std::system_error& error) {
        m_running.store(false);
        m_ui.ShowMessage(ComposeErrorText(static_cast<std::uint32_t>(error.code().value()),
                                          UiText(Msg::OperationStartFailed)),
                         MessageIcon::Error);
        End(OperationResult::Failed);
        return false;
    }
    return true;
}

void OperationRunner::WorkerMain() {
    const int status = RunWorker();
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Cleared together with queuing the end, so that the front end never
        // sees a stopped worker without its end event.
        m_running.store(false);
        const bool wasEmpty = m_queue.empty();
        m_queue.push_back(Entry{status == 0 ? ProgressEvent::Succeeded : ProgressEvent::Failed, 0, nullptr});
        wake = TakeWake(wasEmpty, false);
    }
    if (wake) {
        WakeFrontEnd();
    }
}

int OperationRunner::RunWorker() {
    UserInterface& ui = m_context->Ui();
    if (!IsKnownOperation(m_code)) {
        ui.ShowMessage(UiText(Msg::UnknownOperation, static_cast<std::uint32_t>(m_code)), MessageIcon::Error);
        return -1;
    }
    try {
        return m_operation.Run(*m_context);
    } catch (const std::exception& error) {
        // Workers report failures by return codes; what reaches here (memory
        // exhausted, mostly) is still a failure the user must hear about.
        ui.ShowMessage(UiText(Msg::OperationAborted, error.what()), MessageIcon::Error);
        return -1;
    }
}

void OperationRunner::Push(const Entry& entry) {
    const bool block = entry.event == ProgressEvent::BlockDone && !entry.request;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Consecutive block events fold into the newest: only the latest can be
        // shown, and the queue stays short however small the blocks are.
        if (block && !m_queue.empty() && !m_queue.back().request &&
            m_queue.back().event == ProgressEvent::BlockDone) {
            m_queue.back() = entry;
            return;
        }
        const bool wasEmpty = m_queue.empty();
        m_queue.push_back(entry);
        wake = TakeWake(wasEmpty, block);
    }
    if (wake) {
        WakeFrontEnd();
    }
}

bool OperationRunner::TakeWake(bool wasEmpty, bool blockEvent) {
    // Woken for what the queue held, the front end takes everything up to the
    // empty queue.
    if (!wasEmpty && !m_unannounced) {
        return false;
    }
    // A drive is moved in about a thousand blocks, hundreds a second on a fast
    // one, and the front end shows figures only every kUpdateIntervalMs: waking
    // it for each block costs a thread switch per block for nothing. A block
    // event waits for the front end's next look unless the last one to wake it
    // is a poll interval old; the next other event wakes it at once.
    if (blockEvent) {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_blockWake < kPollInterval) {
            m_unannounced = true;
            return false;
        }
        m_blockWake = now;
    }
    m_unannounced = false;
    return true;
}

void OperationRunner::WakeFrontEnd() {
    m_eventsArrived.notify_all();
    if (m_wake) {
        m_wake();
    }
}

bool OperationRunner::Ask(Request& request) {
    std::unique_lock lock(m_mutex);
    if (m_closing) {
        return false;
    }
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(Entry{ProgressEvent::Starting, 0, &request});
    const bool wake = TakeWake(wasEmpty, false);
    lock.unlock();
    if (wake) {
        WakeFrontEnd();
    }
    lock.lock();
    m_answered.wait(lock, [&] { return request.done; });
    return request.answer;
}

bool OperationRunner::ProcessEvents() {
    while (!m_ended) {
        Entry entry;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) {
                break;
            }
            entry = m_queue.front();
            m_queue.pop_front();
            // From here on the front end takes whatever comes until the queue
            // is empty, and WaitForEvents looks at the queue before it sleeps.
            m_unannounced = false;
        }
        Handle(entry);
    }
    if (m_ended && m_thread.joinable()) {
        // The worker queued its end as its last act.
        m_thread.join();
    }
    return m_ended;
}

void OperationRunner::WaitForEvents(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_eventsArrived.wait_for(lock, timeout, [&] { return !m_queue.empty(); });
}

void OperationRunner::Cancel() {
    if (m_ended) {
        return;
    }
    m_cancel.store(true);
    m_operation.CancelWaits();
    // Show where the operation stands now; the worker stops after its block.
    Push(Entry{ProgressEvent::FinalUpdate, 0, nullptr});
}

void OperationRunner::Handle(const Entry& entry) {
    if (entry.request) {
        Answer(*entry.request);
        return;
    }
    switch (entry.event) {
    case ProgressEvent::Starting:
        m_display.status = UiText(Msg::Preparing);
        m_ui.ProgressChanged(m_display);
        break;
    case ProgressEvent::BlockDone: {
        const std::uint32_t now = Now();
        if (m_lastUpdate && static_cast<std::uint32_t>(now - *m_lastUpdate) < kUpdateIntervalMs) {
            break;
        }
        ShowFigures(entry.event, entry.phase, now);
        break;
    }
    case ProgressEvent::FinalUpdate:
        ShowFigures(entry.event, entry.phase, Now());
        m_display.status = UiText(Msg::Finishing);
        m_ui.ProgressChanged(m_display);
        break;
    case ProgressEvent::Succeeded:
        End(m_cancel.load() ? OperationResult::Cancelled : OperationResult::Completed);
        break;
    case ProgressEvent::Failed:
        m_operation.CloseAfterFailure();
        End(OperationResult::Failed);
        break;
    }
}

void OperationRunner::Answer(Request& request) {
    bool answer = false;
    if (request.question) {
        answer = m_ui.AskYesNo(request.text);
    } else if (request.note) {
        m_ui.ShowNote(request.text);
    } else {
        m_ui.ShowMessage(request.text, request.icon);
    }
    {
        std::lock_guard lock(m_mutex);
        request.answer = answer;
        request.done = true;
    }
    m_answered.notify_all();
}

void OperationRunner::ShowFigures(ProgressEvent event, std::uint32_t phase, std::uint32_t now) {
    m_lastUpdate = now;
    std::string status = StatusText(m_code, m_statusName, event, phase);
    if (!status.empty()) {
        m_display.status = std::move(status);
    }
    SetFigures(m_display, m_operation.Counter(), now);
    m_ui.ProgressChanged(m_display);
}

void OperationRunner::End(OperationResult result) {
    m_result = result;
    m_ended = true;
    m_ui.ProgressFinished();
    m_ui.ShowOutcome(OutcomeText(result, m_operation.Counter(), Now(), m_operation.Overwritten()));
    if (result != OperationResult::Failed && m_options.PlaySound && m_code != OperationCode::CheckImage) {
        m_ui.PlayEndSound(result == OperationResult::Cancelled ? EndSound::Cancelled : EndSound::Completed);
    }
}

std::uint32_t OperationRunner::Now() const {
    return m_tick();
}
