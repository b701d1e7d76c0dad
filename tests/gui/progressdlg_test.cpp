// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog over the runner, with a worker that the test holds.
#include "core/ops/operationoptions.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/endsound.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/ui/progressdlg.h"
#include "guitesting.h"
#include "support/fakeoperation.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>

namespace {

// Does `action` once the progress dialog is on screen.
void WhenShown(const std::function<void(CProgressDlg&)>& action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(*dialog);
        }
    });
    timer->start();
}

QString Text(const QWidget& dialog, int number) {
    return FindControl<QLabel>(dialog, number)->text();
}

} // namespace

class ProgressDlgTest : public QObject {
    Q_OBJECT

private slots:
    void CompletesWithTheFiguresOfTheOperation();
    void CancelAsksAndStopsAfterTheBlock();
    void CancelAnsweredNoGoesOn();
    void AFailureEndsWithMinusOneWithoutSound();
    void WorkerQuestionsAppearOnTopOfTheDialog();
    void ACheckNeverPlaysASound();
};

// Holds the worker before its last block (block 3 of 0 to 3) so the mid-run figures stay still
// while they are read. The GUI side then releases the worker from inside the dialog's own event
// loop.
void ProgressDlgTest::CompletesWithTheFiguresOfTheOperation() {
    FakeOperation operation;
    operation.name = "/dev/sdx";
    operation.blocks = 4;
    operation.blockSize = 1 << 20;
    // The worker thread waits on this gate, and the callback that WhenShown runs on the GUI thread
    // opens it.
    Gate lastBlock;
    operation.beforeBlock = [&](int block, OperationContext&) {
        if (block == 3) {
            lastBlock.Wait();
        }
    };
    CEndSound sound;
    CProgressDlg dialog(nullptr, &sound);
    QString midCaption, midAction, midCompleted;
    int midBar = -1;
    int midPercent = -1;
    WhenShown([&](CProgressDlg& shown) {
        // Up to three of four blocks are shown while the worker waits at the last.
        QTRY_VERIFY(shown.Display().percent > 0);
        // The percentage is read once and reused for every mid-run check, so the caption, the
        // label, the bar and the MB figure are all compared against the same value.
        midPercent = static_cast<int>(shown.Display().percent);
        midCaption = shown.windowTitle();
        midAction = Text(shown, 1071);
        midCompleted = Text(shown, 1068);
        midBar = FindControl<QProgressBar>(shown, 1067)->value();
        lastBlock.Open();
    });
    OperationOptions options;
    options.PlaySound = true;
    const OperationResult result = dialog.Run(operation, options);
    QCOMPARE(result, OperationResult::Completed);
    QCOMPARE(dialog.ModalResult(), 1);
    // Each 1 MiB block is 25 % of four, so the first shown update is 25, 50 or 75, depending on
    // how many blocks finished before the dialog refreshed.
    QVERIFY(midPercent == 25 || midPercent == 50 || midPercent == 75);
    QCOMPARE(midCaption, QStringLiteral("Progress [%1 %]").arg(midPercent));
    QCOMPARE(midAction, QStringLiteral("Reading from /dev/sdx"));
    // Worked example: if midPercent is 50, then 50 / 25 gives 2 blocks of 1 << 20 bytes each,
    // which is shown as "2.00 MB of 4.00 MB".
    QCOMPARE(midCompleted, QStringLiteral("%1.00 MB of 4.00 MB").arg(midPercent / 25));
    QCOMPARE(midBar, midPercent);
    // The final update is always shown.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Progress [100 %]"));
    QCOMPARE(Text(dialog, 1068), QStringLiteral("4.00 MB of 4.00 MB"));
    QCOMPARE(Text(dialog, 1071), QStringLiteral("Finishing..."));
    QVERIFY(Text(dialog, 1073).contains(QStringLiteral("elapsed /")));
    QVERIFY(!Text(dialog, 1069).isEmpty());
    // A completed run with PlaySound set asks for the sound exactly once.
    QCOMPARE(sound.PlayRequests(), 1);
}

void ProgressDlgTest::CancelAsksAndStopsAfterTheBlock() {
    FakeOperation operation;
    operation.blocks = 100;
    Gate cancelled;
    std::atomic<bool> sawCancel{false};
    // The worker reads the cancel flag only after the question is answered, yet it still finishes
    // block 2. That is why blocksDone comes out as 3 (blocks 0, 1 and 2).
    operation.beforeBlock = [&](int block, OperationContext& context) {
        if (block == 2) {
            cancelled.Wait();
            sawCancel = context.CancelRequested();
        }
    };
    BoxAnswerer boxes{QMessageBox::Yes};
    CEndSound sound;
    CProgressDlg dialog(nullptr, &sound);
    WhenShown([&](CProgressDlg& shown) {
        // Clicking button 2 raises the cancel question, and BoxAnswerer answers it Yes before the
        // click returns.
        QTest::mouseClick(FindControl<QPushButton>(shown, 2), Qt::LeftButton);
        // The question was answered Yes by now; the worker may go on.
        cancelled.Open();
    });
    OperationOptions options;
    options.PlaySound = true;
    QCOMPARE(dialog.Run(operation, options), OperationResult::Cancelled);
    QVERIFY(boxes.Saw(QStringLiteral("Do you want to cancel the operation?")));
    QVERIFY(sawCancel.load());
    QCOMPARE(operation.blocksDone.load(), 3);
    // A cancelled run ends with modal result 2, a completed run with 1 and a failed run with -1.
    QCOMPARE(dialog.ModalResult(), 2);
    // Unlike a failure, a cancellation still requests the end sound.
    QCOMPARE(sound.PlayRequests(), 1);
}

void ProgressDlgTest::CancelAnsweredNoGoesOn() {
    FakeOperation operation;
    operation.blocks = 10;
    Gate asked;
    // The pause before block 1 keeps the run going while both close attempts are made. Each
    // attempt is answered No, which gives two recorded questions and all ten blocks done.
    operation.beforeBlock = [&](int block, OperationContext&) {
        if (block == 1) {
            asked.Wait();
        }
    };
    BoxAnswerer boxes{QMessageBox::No};
    CProgressDlg dialog;
    WhenShown([&](CProgressDlg& shown) {
        // Escape and closing the window ask as the Cancel button does.
        QTest::keyClick(&shown, Qt::Key_Escape);
        shown.close();
        asked.Open();
    });
    QCOMPARE(dialog.Run(operation, OperationOptions()), OperationResult::Completed);
    QCOMPARE(boxes.Texts().size(), 2);
    QCOMPARE(operation.blocksDone.load(), 10);
}

void ProgressDlgTest::AFailureEndsWithMinusOneWithoutSound() {
    FakeOperation operation;
    operation.blocks = 5;
    // failAt = 2 makes the fake fail at block 2. The test expects its failText shown once, the
    // operation closed once, no sound and modal result -1.
    operation.failAt = 2;
    BoxAnswerer boxes;
    CEndSound sound;
    CProgressDlg dialog(nullptr, &sound);
    OperationOptions options;
    options.PlaySound = true;
    QCOMPARE(dialog.Run(operation, options), OperationResult::Failed);
    QCOMPARE(boxes.Texts(), QStringList{QString::fromStdString(operation.failText)});
    QCOMPARE(operation.closedAfterFailure.load(), 1);
    QCOMPARE(sound.PlayRequests(), 0);
    QCOMPARE(dialog.ModalResult(), -1);
}

void ProgressDlgTest::WorkerQuestionsAppearOnTopOfTheDialog() {
    FakeOperation operation;
    operation.blocks = 2;
    std::atomic<bool> answer{false};
    // AskYesNo is called on the worker thread, but the box it raises must be parented to the
    // progress dialog. The spy below checks this.
    operation.beforeBlock = [&](int block, OperationContext& context) {
        if (block == 1) {
            answer = context.Ui().AskYesNo("Go on?");
        }
    };
    QWidget* parentOfQuestion = nullptr;
    BoxAnswerer boxes{QMessageBox::Yes};
    boxes.dialogs = [](QWidget&) { return false; };
    auto* spy = new QTimer;
    spy->setInterval(5);
    // Every 5 ms the spy records the parent of whatever message box is currently the active modal
    // widget.
    QObject::connect(spy, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            parentOfQuestion = box->parentWidget();
        }
    });
    spy->start();
    CProgressDlg dialog;
    QCOMPARE(dialog.Run(operation, OperationOptions()), OperationResult::Completed);
    // The spy is deleted right after Run, because its lambda holds references to locals that go
    // out of scope when the slot returns.
    delete spy;
    QVERIFY(answer.load());
    QCOMPARE(parentOfQuestion, &dialog);
}

void ProgressDlgTest::ACheckNeverPlaysASound() {
    FakeOperation operation;
    // A CheckImage operation requests no sound, even though PlaySound is set.
    operation.code = OperationCode::CheckImage;
    operation.blocks = 2;
    CEndSound sound;
    CProgressDlg dialog(nullptr, &sound);
    OperationOptions options;
    options.PlaySound = true;
    QCOMPARE(dialog.Run(operation, options), OperationResult::Completed);
    QCOMPARE(sound.PlayRequests(), 0);
}

DRAVELON_GUI_TEST_MAIN(ProgressDlgTest)
#include "progressdlg_test.moc"
