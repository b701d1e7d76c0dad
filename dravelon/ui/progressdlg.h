// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/progressdisplay.h"
#include "core/ops/operationcode.h"
#include "dravelon/ui/mydialog.h"

#include <QTimer>

#include <memory>

class CElidedLabel;
class CEndSound;
class Operation;
class OperationRunner;
class QLabel;
class QProgressBar;
class QPushButton;
struct OperationOptions;
class UserInterface;

// The modal progress dialog of every long operation ("Progress"): it starts
// the operation's worker through the runner, shows the runner's texts (the
// action, the sizes done, the speed, the elapsed and remaining time, the
// percentage in its caption and bar), shows the worker's messages and
// questions as message boxes on top of itself, plays the end sound and ends
// with 1 (completed), 2 (cancelled) or -1 (failed; the worker has shown why).
//
// Cancel, Escape and closing the window ask first whether to cancel; Yes asks
// the worker to stop after its current block, and the dialog ends when it has.
//
// The dialog can also just show a runner that someone else drives (a command
// line started from the desktop): Show, then ShowDisplay for every change, and
// CancelConfirmed tells whether the user asked to cancel.
class CProgressDlg final : public CMyDialog {
    Q_OBJECT

public:
    // `sound` (may be null: silent) plays the end sounds.
    explicit CProgressDlg(QWidget* parent = nullptr, CEndSound* sound = nullptr);
    ~CProgressDlg() override;

    // Runs `operation` to its end while the dialog is shown modally. Can be
    // called once per dialog.
    OperationResult Run(Operation& operation, const OperationOptions& options);

    // Draws a display of the runner.
    void ShowDisplay(const ProgressDisplay& display);
    const ProgressDisplay& Display() const { return m_display; }
    // True once the user confirmed a cancel.
    bool CancelConfirmed() const { return m_cancelConfirmed; }

    // The dialog that is asking whether to cancel; questions of the worker
    // that come meanwhile wait until it is answered.
    bool Asking() const { return m_asking; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class RunnerUi;

    void Pump();
    void AskCancel();

    CEndSound* m_sound;
    std::unique_ptr<RunnerUi> m_runnerUi;
    OperationRunner* m_runner = nullptr;
    QTimer m_poll;
    ProgressDisplay m_display;
    bool m_pumping = false;
    bool m_asking = false;
    bool m_cancelConfirmed = false;
    bool m_ran = false;
    bool m_finished = false;

    CElidedLabel* m_action;
    QLabel* m_completed;
    QLabel* m_speed;
    QLabel* m_time;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};
