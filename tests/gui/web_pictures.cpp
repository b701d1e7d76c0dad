// SPDX-License-Identifier: GPL-3.0-or-later
// Photographs the "Check For Updates" window with a version history from a
// loopback server, and the "Feedback" form filled in, for a look at how they
// are laid out (scripts/screenshots.sh runs it under Xvfb):
// check-for-updates.png and feedback.png in the folder given as the first
// argument.

#include "dravelon/ui/controlid.h"
#include "dravelon/web/checkforupdatesdlg.h"
#include "dravelon/web/feedbackdlg.h"
#include "dravelon/web/systemfields.h"
#include "guitesting.h"
#include "loopbackserver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

// Serves a fixed version history from a loopback server and saves a picture of two windows in the
// folder named by the first argument: the update-check dialog showing that history, and the
// feedback form with its lists and fields filled in. Photograph sets DRAVELON_SITE_URL to the
// server's address before the first dialog is made, waits until the dialog reports the page as
// loaded, and grabs and closes each dialog in turn. main checks for the folder argument and runs
// everything inside RunGuiTest under a QApplication it creates there. The exit status is 0 only
// when both pictures were written.
const QByteArray kHistory =
    "<html><body><h2>Dravelon 1.3.1</h2><p>Released May 21, 2007.</p><ul>"
    "<li>Images of USB flash drives larger than 4 GB are read and written again.</li>"
    "<li>The progress dialog shows the remaining time from the first second on.</li></ul>"
    "<h2>Dravelon 1.3.0</h2><ul><li>Self-extracting image files check for updates of their own.</li>"
    "<li>New <a href=\"/boot-disks.html\">Boot Disk Wizard</a> for USB flash drives.</li></ul>"
    "<p>The latest version is <LATEST>1.3.1</LATEST>.</p></body></html>";

bool Save(QWidget& window, const QString& folder, const QString& name) {
    // The pause gives the window time to finish painting before it is grabbed, so the picture
    // shows the final layout.
    QTest::qWait(300);
    const QString path = folder + QLatin1Char('/') + name;
    // A failed save prints the path on stderr and returns false, but the caller still goes on to
    // the next picture.
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

int Photograph(const QString& folder) {
    LoopbackServer server;
    // An answer with status 200, the history as its body and no redirect target.
    server.SetReply({LoopbackServer::Behaviour::Answer, 200, kHistory, {}});
    qputenv("DRAVELON_SITE_URL", server.Address().toUtf8());

    CCheckForUpdatesDlg updates;
    updates.show();
    // Without an exposed window or a loaded page there is nothing to photograph, so the run ends
    // with 1.
    if (!QTest::qWaitForWindowExposed(&updates) ||
        !QTest::qWaitFor([&updates] { return updates.Loaded(); })) {
        return 1;
    }
    bool saved = Save(updates, folder, QStringLiteral("check-for-updates.png"));
    // The first dialog is closed before the second one opens, so the two pictures never overlap.
    updates.reject();

    CFeedbackDlg feedback(RunningSystemFields());
    feedback.show();
    if (!QTest::qWaitForWindowExposed(&feedback)) {
        return 1;
    }
    // These are control numbers: index 3 of list 1079 is "A bug", and index 1 of list 1082 is
    // "Noticeable".
    FindControl<QComboBox>(feedback, 1079)->setCurrentIndex(3);
    FindControl<QComboBox>(feedback, 1082)->setCurrentIndex(1);
    FindControl<QLineEdit>(feedback, 1070)->setText(QStringLiteral("someone@example.org"));
    FindControl<QPlainTextEdit>(feedback, 1075)
        ->setPlainText(QStringLiteral("Reading a floppy disk stops at sector 2 881.\nThe drive reads it in "
                                      "other programs."));
    // Save comes first in the expression, so the feedback picture is still taken when the first
    // one failed; the result is true only if both succeeded.
    saved = Save(feedback, folder, QStringLiteral("feedback.png")) && saved;
    feedback.reject();
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        // Exit status 2 marks a usage error, apart from 1 for a failed picture.
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The folder is captured by reference, which holds because the lambda runs before main
    // returns; the QApplication is built from the arguments RunGuiTest hands over.
    return RunGuiTest(argc, argv, [&](int count, char** values) {
        QApplication application(count, values);
        return Photograph(folder);
    });
}
