// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/progressdlg.h"

#include "core/frontend/uitext.h"
#include "core/ops/operationrunner.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/elidedlabel.h"
#include "dravelon/ui/endsound.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/ui/uimessages.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Converts the standard string as UTF-8 text.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// What the runner sees of the dialog: the display goes into its controls,
// messages and questions into message boxes on top of it.
class CProgressDlg::RunnerUi final : public UserInterface {
public:
    // The message boxes get the dialog as their parent, so they open on top of it.
    explicit RunnerUi(CProgressDlg& dialog) : m_dialog(dialog), m_boxes(&dialog) {}

    void ShowMessage(const std::string& text, MessageIcon icon) override { m_boxes.ShowMessage(text, icon); }
    bool AskYesNo(const std::string& question) override { return m_boxes.AskYesNo(question); }
    // The runner calls this while Pump has it process its events, so the controls change on the
    // dialog's thread.
    void ProgressChanged(const ProgressDisplay& display) override { m_dialog.ShowDisplay(display); }
    void PlayEndSound(EndSound sound) override {
        // Without a sound object the operation ends silently.
        if (m_dialog.m_sound != nullptr) {
            m_dialog.m_sound->Play(sound);
        }
    }

private:
    CProgressDlg& m_dialog;
    WidgetUserInterface m_boxes;
};

CProgressDlg::CProgressDlg(QWidget* parent, CEndSound* sound)
    : CMyDialog(parent), m_sound(sound), m_runnerUi(std::make_unique<RunnerUi>(*this)) {
    setObjectName(ControlName(201));
    setWindowTitle(Q(UiText(Msg::ProgressCaption)));
    setModal(true);

    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    auto* form = new QFormLayout(status);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_action = Numbered(new CElidedLabel(status), 1071);
    m_completed = Numbered(new QLabel(status), 1068);
    m_speed = Numbered(new QLabel(status), 1069);
    m_time = Numbered(new QLabel(status), 1073);
    form->addRow(QStringLiteral("Action:"), m_action);
    form->addRow(QStringLiteral("Completed:"), m_completed);
    form->addRow(QStringLiteral("Speed:"), m_speed);
    form->addRow(QStringLiteral("Time:"), m_time);
    m_bar = Numbered(new QProgressBar(status), 1067);
    // The range matches the clamp to 100 in ShowDisplay.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    form->addRow(m_bar);

    auto* buttons = new QDialogButtonBox(this);
    m_cancel = Numbered(buttons->addButton(QDialogButtonBox::Cancel), 2);
    // The button takes the same path as Escape and closing the window: it asks before cancelling.
    connect(m_cancel, &QPushButton::clicked, this, &CProgressDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status);
    layout->addWidget(buttons);
    // Room for the longest figures without the dialog changing its width
    // while it runs; a long action (a path) is shortened instead.
    const QFontMetrics metrics = fontMetrics();
    m_completed->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("1023.99 MB of 1023.99 MB")));
    m_speed->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("1023.9 MB/s")));
    m_time->setMinimumWidth(
        metrics.horizontalAdvance(QStringLiteral("00:00:00 elapsed / 00:00:00 remaining")));
    m_action->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Reading from /dev/mmcblk0")));

    // This text shows until the runner's first display arrives.
    m_action->SetFullText(Q(UiText(Msg::Preparing)));
    // Besides the calls the worker posts, the timer calls Pump at the runner's poll interval while
    // the operation runs.
    m_poll.setInterval(static_cast<int>(OperationRunner::kPollInterval.count()));
    connect(&m_poll, &QTimer::timeout, this, &CProgressDlg::Pump);
}

CProgressDlg::~CProgressDlg() = default;

OperationResult CProgressDlg::Run(Operation& operation, const OperationOptions& options) {
    // A second call does not run anything and reports failure.
    if (m_ran) {
        return OperationResult::Failed;
    }
    m_ran = true;
    OperationRunner runner(operation, *m_runnerUi, options);
    // The runner lives on this stack frame only, so m_runner is cleared again before Run returns;
    // after that, Pump and AskCancel find it null.
    m_runner = &runner;
    // The worker's thread only posts: the events are taken on this one.
    const bool started = runner.Start([this] {
        QMetaObject::invokeMethod(
            this, [this] { Pump(); }, Qt::QueuedConnection);
    });
    if (started) {
        m_poll.start();
        // If the operation already ended in this first pump, done() ran before exec(). A later
        // exec() would show the dialog again and wait for a done() that never comes, so it is
        // skipped.
        Pump();
        if (!m_finished) {
            exec();
        }
    }
    m_poll.stop();
    m_runner = nullptr;
    // The result comes from the runner and not from exec(), so it is also right when Start failed
    // and no dialog was shown.
    return runner.Result();
}

void CProgressDlg::Pump() {
    // Pump does nothing outside Run, when it is re-entered, while the cancel question is open (the
    // worker's events stay queued until it is answered), and after the end.
    if (m_runner == nullptr || m_pumping || m_asking || m_finished) {
        return;
    }
    // A message box of the worker runs an event loop of its own, in which this
    // is called again; the events behind the message wait for its answer.
    m_pumping = true;
    const bool ended = m_runner->ProcessEvents();
    m_pumping = false;
    if (ended) {
        m_finished = true;
        m_poll.stop();
        // done() ends exec() with the result as its code, for example 2 for a cancelled operation.
        done(static_cast<int>(m_runner->Result()));
    }
}

void CProgressDlg::ShowDisplay(const ProgressDisplay& display) {
    // The copy is kept for Display().
    m_display = display;
    m_action->SetFullText(Q(display.status));
    setWindowTitle(Q(display.caption.empty() ? UiText(Msg::ProgressCaption) : display.caption));
    // A percentage above 100, such as 150, fills the bar only to 100.
    m_bar->setValue(static_cast<int>(std::min<std::uint64_t>(display.percent, 100)));
    m_completed->setText(Q(display.completed));
    m_speed->setText(Q(display.speed));
    m_time->setText(Q(display.time));
}

void CProgressDlg::reject() {
    // After done() the dialog is already closed, so a late Escape does nothing.
    if (m_finished) {
        return;
    }
    AskCancel();
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    // The window never closes on its own; closing goes through the same question as Cancel and
    // ends only through Pump.
    event->ignore();
    reject();
}

void CProgressDlg::AskCancel() {
    // Pressing Escape again while the question is open, or after a confirmed cancel, asks nothing
    // more.
    if (m_asking || m_cancelConfirmed) {
        return;
    }
    // A worker that has already stopped has nothing left to lose: the
    // operation ends as cancelled at once.
    if (m_runner != nullptr && !m_runner->WorkerRunning()) {
        m_cancelConfirmed = true;
        m_runner->Cancel();
        Pump();
        return;
    }
    // While this flag is set, Pump returns at once, so the worker's messages and questions wait
    // behind the question's own event loop.
    m_asking = true;
    const bool yes = WidgetUserInterface(this).AskYesNo(UiTextNumber(kMsgCancelOperation));
    m_asking = false;
    if (yes && !m_finished) {
        m_cancelConfirmed = true;
        // Disabling the button shows that the cancel has been accepted; the dialog ends once the
        // worker has stopped.
        m_cancel->setEnabled(false);
        if (m_runner != nullptr) {
            m_runner->Cancel();
        }
    }
    // This takes the events that waited during the question. If no runner is set, only
    // CancelConfirmed reports the answer.
    Pump();
}
