// SPDX-License-Identifier: GPL-3.0-or-later
// The requests to the maker's web site against a server on the loopback
// address that each test starts and stops: what goes over the wire, how every
// kind of failure ends, the weekly rule and its answer, and the windows that
// show the version history and send feedback.
#include "dravelon/ui/controlid.h"
#include "dravelon/web/checkforupdatesdlg.h"
#include "dravelon/web/connectiontest.h"
#include "dravelon/web/feedbackdlg.h"
#include "dravelon/web/lastupdatecheck.h"
#include "dravelon/web/versionhistorybrowser.h"
#include "dravelon/web/webcommands.h"
#include "dravelon/web/webpost.h"
#include "dravelon/web/weeklyupdatecheck.h"
#include "guitesting.h"
#include "loopbackserver.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace {

// Qt Test cases for the web features. init gives each test a cleared settings store, a new
// LoopbackServer whose address goes into DRAVELON_SITE_URL, a connection test that always reports
// a connection, and a shown parent window; cleanup removes them again. The cases drive CWebPost,
// CWeeklyUpdateCheck, CCheckForUpdatesDlg, CFeedbackDlg and the Run* commands. They check the
// requests the server recorded, the message-box texts BoxAnswerer collects, the URLs UrlCatcher
// receives and the last-check time in the settings. Most tests walk a table of Case entries whose
// what label names the failing case. kNow is a fixed clock in seconds, small enough to fit the
// 32-bit record of the last check.
constexpr std::uint64_t kNow = 1765000000;
// The upper bound for every wait on the network or on a dialog, so that a hang fails the test
// instead of blocking it.
constexpr int kWaitMs = 20000;
// The exact form body that every update check must send. Version 1.3.1 is the program's own, which
// is why a 1.3.1 answer asks no question.
const QByteArray kUpdateCheckBody = "Action=CheckForUpdates&Protocol=1.0&Application=Dravelon&Version=1.3.1";
// Fixed system fields keep the feedback body predictable. They appear in it in this order as
// ostype, version, build, langid and additional.
const webforms::SystemFields kSystem{"Linux", "6.1", "0", "en_US", "Debian GNU/Linux 12 (bookworm)"};

// Catches what the program hands to the user's web browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Registers this object for all four schemes, so QDesktopServices::openUrl calls Open and
    // records the URL instead of launching a browser.
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto", "file"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
        }
    }
    // Unregisters the handlers, so no later openUrl reaches a destroyed object.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto", "file"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    // The URLs in the order they were handed over.
    QList<QUrl> opened;

public slots:
    // setUrlHandler finds this slot by the name "Open", so the name and the single QUrl parameter
    // must stay as they are.
    void Open(const QUrl& url) { opened << url; }
};

// The weekly check run to its end on `window`.
struct WeeklyRun {
    // Whether StartWhenDue began a check.
    bool started = false;
    // How many times the check called the more-information callback.
    int moreInformation = 0;
};

// The spy is connected before StartWhenDue, so an Ended signal emitted at any point is caught. The
// function waits only when a check started, and a timeout only warns, leaving the caller's own
// checks to fail.
WeeklyRun RunWeeklyCheck(QWidget& window, std::uint64_t now) {
    WeeklyRun run;
    CWeeklyUpdateCheck check(&window, [&run] { ++run.moreInformation; });
    QSignalSpy ended(&check, &CWeeklyUpdateCheck::Ended);
    run.started = check.StartWhenDue(now);
    if (run.started && !ended.wait(kWaitMs)) {
        qWarning("the weekly check did not end");
    }
    return run;
}

} // namespace

// QtTest runs the private slots in order and calls init before each test function and cleanup
// after it.
class WebTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void TheRequestsGoOnTheWireAsTheServerExpects();
    void EveryFailureEndsWithItsOutcome();
    void TheWeeklyRuleAtItsBoundaries();
    void TheWeeklyAnswerDecidesTheQuestionAndTheRecord();
    void TheVersionHistoryShowsTheAnswerAndStaysOnIt();
    void TheVersionHistorySaysWhyItHasNone();
    void TheVersionHistoryLoadsNothingElse();
    void TheVersionHistoryKeepsItsPlacement();
    void TheFeedbackFormChecksLocksAndReports();
    void TheFeedbackFormCanBeLeftWhileSending();
    void TheSupportPageOpensAfterAsking();
    void NothingOpensWithoutAConnection();
    void TheProgramChecksAtStartWhenAWeekHasPassed();

private:
    // The code under test reads this variable, so changing it points the requests that follow at
    // another address.
    void UseServer(const QString& address) { qputenv("DRAVELON_SITE_URL", address.toUtf8()); }

    // Replaced in init for every test and, in EveryFailureEndsWithItsOutcome, for every case, so
    // the recorded requests start empty.
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<QWidget> m_window;
};

// The settings store is cleared first, so no last-check record or dialog size survives from an
// earlier test. The stubbed connection test keeps the code from probing the real network.
void WebTest::init() {
    ClearSettingsStore();
    m_server = std::make_unique<LoopbackServer>();
    UseServer(m_server->Address());
    SetConnectionTest([] { return true; });
    m_window = std::make_unique<QWidget>();
    m_window->show();
}

// The window goes before the server, and the connection test and the variable are reset, so
// nothing reaches into the next test.
void WebTest::cleanup() {
    m_window.reset();
    m_server.reset();
    SetConnectionTest(nullptr);
    qunsetenv("DRAVELON_SITE_URL");
}

// Every kind of request must leave as one POST to the same CGI path, with the same headers and an
// exact form body.
void WebTest::TheRequestsGoOnTheWireAsTheServerExpects() {
    m_server->SetReply({LoopbackServer::Behaviour::Answer, 200, "<LATEST>1.3.1</LATEST>", {}});
    struct Case {
        const char* what;
        std::function<void()> send;
        QByteArray body;
    };
    // The feedback body shows the encoding rules. The address is trimmed and its @ becomes %40.
    // The spaces in the list texts become %20, while the additional field keeps its spaces raw.
    // The trailing newline of the comment is dropped, and the inner one is sent as %0D followed by
    // a raw newline.
    const Case cases[] = {
        {"weekly check", [this] { RunWeeklyCheck(*m_window, kNow); }, kUpdateCheckBody},
        {"version history",
         [this] {
             CCheckForUpdatesDlg dialog(m_window.get());
             dialog.show();
             QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), kWaitMs);
         },
         kUpdateCheckBody},
        {"feedback",
         [this] {
             BoxAnswerer boxes;
             CFeedbackDlg dialog(kSystem, m_window.get());
             dialog.show();
             // Index 3 of list 1079 is "A bug", index 2 of 1082 is "Annoying" and index 1 of 1086
             // is "At work", matching about, problem and used in the expected body.
             Control<QComboBox>(dialog, 1079)->setCurrentIndex(3);
             Control<QComboBox>(dialog, 1082)->setCurrentIndex(2);
             Control<QComboBox>(dialog, 1086)->setCurrentIndex(1);
             Control<QLineEdit>(dialog, 1070)->setText(QStringLiteral(" me@example.org "));
             Control<QPlainTextEdit>(dialog, 1075)->setPlainText(QStringLiteral("a\nb\n"));
             // Control 257 sends the form; the dialog is accepted once the 200 answer has come.
             Control<QPushButton>(dialog, 257)->click();
             QTRY_VERIFY_WITH_TIMEOUT(dialog.result() == QDialog::Accepted, kWaitMs);
         },
         "Action=Feedback&Protocol=1.0&app_name=Dravelon&app_version=1.3.1&ostype=Linux&version=6.1&build=0"
         "&langid=en_US&additional=Debian GNU/Linux 12 "
         "(bookworm)&about=A%20bug&problem=Annoying&used=At%20work"
         "&email=me%40example.org&comment=a%0D\nb"},
    };
    for (const Case& c : cases) {
        // The server's list grows across the cases, so the count taken before each case checks
        // that exactly one new request arrived.
        const qsizetype before = m_server->Requests().size();
        c.send();
        QVERIFY2(m_server->Requests().size() == before + 1, c.what);
        const SeenRequest& request = m_server->Requests().back();
        QVERIFY2(request.method == "POST", c.what);
        QVERIFY2(request.target == "/cgi-bin/pwxp.cgi", c.what);
        QVERIFY2(request.version == "HTTP/1.1", c.what);
        // The Host header must carry the loopback address with the port the server actually
        // listens on.
        QVERIFY2(request.Header("Host") == "127.0.0.1:" + QByteArray::number(m_server->Port()), c.what);
        QVERIFY2(request.HeaderCount("Content-Type") == 1, c.what);
        QVERIFY2(request.Header("Content-Type") == "application/x-www-form-urlencoded", c.what);
        // The declared length must match the byte count of the expected body, not its character
        // count.
        QVERIFY2(request.Header("Content-Length") == QByteArray::number(c.body.size()), c.what);
        QVERIFY2(request.Header("User-Agent") == "Dravelon", c.what);
        QCOMPARE(request.body, c.body);
    }
}

void WebTest::EveryFailureEndsWithItsOutcome() {
    using B = LoopbackServer::Behaviour;
    // Built from the first server's port, to fill the expected failure messages.
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_server->Port());
    struct Case {
        const char* what;
        LoopbackServer::Reply reply;
        bool refused;  // no server at all
        int status;    // the status answered, or 0 for a failure
        QString error; // the start of the failure's message
        // -1 skips the count, because the HTTP client may repeat a request on its own after these
        // failures.
        int requests;  // requests the server saw, or -1 where the HTTP client's own retries decide
    };
    const QString unreachable = QStringLiteral("Failed to reach the server ");
    const QString timedOut = QStringLiteral("The server %1 did not answer in time.").arg(server);
    const QString tooLarge =
        QStringLiteral("The answer of the server %1 is larger than 2 097 152 bytes and was not read.")
            .arg(server);
    // With a status, the outcome is Answered and the body is passed on even for 404 or 500.
    // Without one, the outcome is Failed and the message starts with the given text. The redirect
    // loop sees maxRedirects + 1 requests: the first one plus each redirect that was followed.
    const Case cases[] = {
        {"success", {B::Answer, 200, "fine", {}}, false, 200, {}, 1},
        {"success without a body", {B::Answer, 204, {}, {}}, false, 204, {}, 1},
        {"server error", {B::Answer, 500, "broken", {}}, false, 500, {}, 1},
        {"not found", {B::Answer, 404, {}, {}}, false, 404, {}, 1},
        {"one redirect is followed", {B::Answer, 200, "moved", "/elsewhere"}, false, 200, {}, 2},
        {"nothing listens", {}, true, 0, unreachable, -1},
        {"connection closed at once", {B::CloseAtOnce, 0, {}, {}}, false, 0, unreachable, -1},
        {"no HTTP answer", {B::Garbage, 0, {}, {}}, false, 0, unreachable, -1},
        {"no answer at all", {B::Stall, 0, {}, {}}, false, 0, timedOut, 1},
        {"an answer that never ends", {B::Drip, 0, {}, {}}, false, 0, timedOut, 1},
        {"a huge body announced", {B::HugeDeclared, 0, {}, {}}, false, 0, tooLarge, 1},
        {"a huge body sent", {B::HugeStreamed, 0, {}, {}}, false, 0, tooLarge, 1},
        {"a redirect loop",
         {B::RedirectToSelf, 0, {}, {}},
         false,
         0,
         QStringLiteral("The server %1 redirected the request too many times.").arg(server),
         WebLimits().maxRedirects + 1},
    };
    // Short inactivity and total limits keep the cases that never finish an answer to a second or
    // two.
    WebLimits limits;
    limits.inactivityMs = 400;
    limits.deadlineMs = 1500;
    for (const Case& c : cases) {
        // A new server per case gives fresh recorded requests and a fresh behaviour.
        m_server = std::make_unique<LoopbackServer>();
        m_server->SetReply(c.reply);
        // The messages name the server; every case's server has the first one's port.
        const QString address = c.refused ? RefusingAddress() : m_server->Address();
        CWebPost post(nullptr, limits);
        int calls = 0;
        WebAnswer answer;
        // The callback counts its calls, so a second call is caught as well as a missing one.
        post.Start(QUrl(address + QStringLiteral("/cgi-bin/pwxp.cgi")), "x=1", [&](const WebAnswer& a) {
            ++calls;
            answer = a;
        });
        QTRY_VERIFY2_WITH_TIMEOUT(calls > 0, c.what, kWaitMs);
        // The short extra wait lets a late second callback arrive before the count is checked.
        QTest::qWait(50);
        QVERIFY2(calls == 1, c.what);
        QVERIFY2(!post.Running(), c.what);
        if (c.status != 0) {
            QVERIFY2(answer.outcome == WebAnswer::Outcome::Answered && answer.status == c.status,
                     qPrintable(QStringLiteral("%1: %2 %3")
                                    .arg(QString::fromLatin1(c.what))
                                    .arg(answer.status)
                                    .arg(QString::fromStdString(answer.error))));
            QVERIFY2(answer.body == c.reply.body, c.what);
        } else {
            const QString error = QString::fromStdString(answer.error);
            QVERIFY2(answer.outcome == WebAnswer::Outcome::Failed, c.what);
            // For a listening server, the expected message is rewritten with the current server's
            // address past its first seven characters, the scheme and its slashes, leaving host
            // and port. A refused case expects only the prefix, which names no server.
            const QString expected =
                c.refused ? c.error : QString(c.error).replace(server, m_server->Address().mid(7));
            QVERIFY2(error.startsWith(expected),
                     qPrintable(QString::fromLatin1(c.what) + QStringLiteral(": ") + error));
        }
        if (c.requests >= 0) {
            QVERIFY2(m_server->Requests().size() == c.requests,
                     qPrintable(QStringLiteral("%1: %2 requests")
                                    .arg(QString::fromLatin1(c.what))
                                    .arg(m_server->Requests().size())));
        }
    }
}

// A week is 604800 seconds. A check that old is due, one second less is not, and a record in the
// future counts as due. Without a connection no check is made even when one is due.
void WebTest::TheWeeklyRuleAtItsBoundaries() {
    m_server->SetReply({LoopbackServer::Behaviour::Answer, 200, "no news", {}});
    struct Case {
        const char* what;
        std::optional<std::uint32_t> last; // none: never checked
        bool connected;
        bool asks;
    };
    const Case cases[] = {
        {"never checked", std::nullopt, true, true},
        {"exactly a week ago", static_cast<std::uint32_t>(kNow - 604800), true, true},
        {"a second short of a week", static_cast<std::uint32_t>(kNow - 604799), true, false},
        {"in the future", static_cast<std::uint32_t>(kNow + 3600), true, true},
        {"a week ago but not connected", static_cast<std::uint32_t>(kNow - 604800), false, false},
    };
    for (const Case& c : cases) {
        // Each case starts with no record, so one case's record cannot decide the next.
        ClearSettingsStore();
        if (c.last) {
            WriteLastUpdateCheck(*c.last);
        }
        // The lambda holds a reference to an element of cases, which stays alive through the loop;
        // cleanup drops the stub.
        SetConnectionTest([&c] { return c.connected; });
        const qsizetype before = m_server->Requests().size();
        const WeeklyRun run = RunWeeklyCheck(*m_window, kNow);
        QVERIFY2(run.started == c.asks, c.what);
        QVERIFY2(m_server->Requests().size() == before + (c.asks ? 1 : 0), c.what);
        // A check that ran is recorded (the answer had a success status); one that did not leaves the record.
        QVERIFY2(ReadLastUpdateCheck() == (c.asks ? static_cast<std::uint32_t>(kNow) : c.last.value_or(0)),
                 c.what);
    }
}

// The markers are found in either letter case, and the version is shown in capitals, so "2.0-beta"
// is asked as "2.0-BETA". Any version other than the program's own is asked about, even an older
// one, and Yes calls the callback once. Every 200 answer is recorded, markers or not, while a 500
// or a failed request leaves the record at 0 even with a version in the body.
void WebTest::TheWeeklyAnswerDecidesTheQuestionAndTheRecord() {
    using B = LoopbackServer::Behaviour;
    struct Case {
        const char* what;
        LoopbackServer::Reply reply;
        QMessageBox::StandardButton answer;
        QString question; // empty: none asked
        bool recorded;
        int moreInformation;
    };
    const QString question =
        QStringLiteral("Version %1 is available for download. Do you want more information?");
    const Case cases[] = {
        {"own version in lower-case markers",
         {B::Answer, 200, "<p><latest>1.3.1</latest></p>", {}},
         QMessageBox::Yes,
         {},
         true,
         0},
        {"no markers", {B::Answer, 200, "<p>nothing</p>", {}}, QMessageBox::Yes, {}, true, 0},
        {"an older version, Yes",
         {B::Answer, 200, "<html>\n<LATEST>1.3.0</LATEST>\n", {}},
         QMessageBox::Yes,
         question.arg("1.3.0"),
         true,
         1},
        {"a newer version, No",
         {B::Answer, 200, "<LATEST>2.0-beta</LATEST>", {}},
         QMessageBox::No,
         question.arg("2.0-BETA"),
         true,
         0},
        {"server error with a version",
         {B::Answer, 500, "<LATEST>2.0</LATEST>", {}},
         QMessageBox::Yes,
         {},
         false,
         0},
        {"a huge answer", {B::HugeStreamed, 0, {}, {}}, QMessageBox::Yes, {}, false, 0},
        {"connection closed", {B::CloseAtOnce, 0, {}, {}}, QMessageBox::Yes, {}, false, 0},
    };
    for (const Case& c : cases) {
        ClearSettingsStore();
        m_server->SetReply(c.reply);
        // Answers each message box with c.answer and keeps its text, as the checks below read it.
        BoxAnswerer boxes{c.answer};
        const WeeklyRun run = RunWeeklyCheck(*m_window, kNow);
        QVERIFY2(run.started, c.what);
        QVERIFY2(boxes.Texts() == (c.question.isEmpty() ? QStringList() : QStringList{c.question}),
                 qPrintable(QString::fromLatin1(c.what) + QStringLiteral(": ") + boxes.Texts().join('|')));
        QVERIFY2(ReadLastUpdateCheck() == (c.recorded ? static_cast<std::uint32_t>(kNow) : 0u), c.what);
        QVERIFY2(run.moreInformation == c.moreInformation, c.what);
    }
}

// The page shows the server's HTML and ignores reloads, navigation keys and the context menu.
// Links open outside the dialog, but only web and mail links.
void WebTest::TheVersionHistoryShowsTheAnswerAndStaysOnIt() {
    m_server->SetReply(
        {LoopbackServer::Behaviour::Answer,
         200,
         "<html><body><h1 id=\"top\">Version History</h1><p>1.3.1: "
         "<a href=\"/news/131.html\">fixes</a>, <a href=\"mailto:support@example.org\">mail us</a>, "
         "<a href=\"file:///etc/passwd\">local</a>, <a href=\"#top\">top</a></p></body></html>",
         {}});
    UrlCatcher browser;
    CCheckForUpdatesDlg dialog(m_window.get());
    dialog.show();
    CVersionHistoryBrowser* page = Control<CVersionHistoryBrowser>(dialog, 1019);
    // Nothing can have arrived before the events are run.
    QCOMPARE(page->toPlainText(), QStringLiteral("Retrieving version information..."));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), kWaitMs);
    QVERIFY(page->toPlainText().startsWith(QStringLiteral("Version History\n1.3.1: fixes, mail us")));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Check For Updates"));

    // Keys that reload or leave the page and a right click change nothing.
    const QString shown = page->toHtml();
    page->setFocus();
    QTest::keyClick(page, Qt::Key_F5);
    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20),
                                 page->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(page->viewport(), &rightClick);
    QTest::qWait(200);
    // Still one request, the same HTML and no popup menu: F5, Alt+Left and the right click did
    // nothing.
    QCOMPARE(m_server->Requests().size(), 1);
    QCOMPARE(page->toHtml(), shown);
    QVERIFY(QApplication::activePopupWidget() == nullptr);

    // Links open in the user's browser, resolved against the server; others do not.
    emit page->anchorClicked(QUrl(QStringLiteral("/news/131.html")));
    emit page->anchorClicked(QUrl(QStringLiteral("mailto:support@example.org")));
    emit page->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit page->anchorClicked(QUrl(QStringLiteral("#top")));
    QCOMPARE(browser.opened, (QList<QUrl>{QUrl(m_server->Address() + QStringLiteral("/news/131.html")),
                                          QUrl(QStringLiteral("mailto:support@example.org"))}));
    // Control 1 accepts the dialog.
    Control<QPushButton>(dialog, 1)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// When there is no history, the page shows the reason: the status for a server error, or the reach
// failure for a refused connection.
void WebTest::TheVersionHistorySaysWhyItHasNone() {
    struct Case {
        const char* what;
        LoopbackServer::Reply reply;
        bool refused;
        QString text; // the start of what the page shows
    };
    const Case cases[] = {
        {"server error",
         {LoopbackServer::Behaviour::Answer, 503, "<p>busy</p>", {}},
         false,
         QStringLiteral(
             "The version history could not be retrieved: the server 127.0.0.1:%1 answered with status "
             "503.")},
        {"nothing listens", {}, true, QStringLiteral("Failed to reach the server 127.0.0.1:%1: ")},
    };
    for (const Case& c : cases) {
        m_server->SetReply(c.reply);
        const QString address = c.refused ? RefusingAddress() : m_server->Address();
        // Each case points the variable at its own address; the last one stays set until cleanup
        // unsets it.
        UseServer(address);
        CCheckForUpdatesDlg dialog(m_window.get());
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), kWaitMs);
        const QString text = Control<CVersionHistoryBrowser>(dialog, 1019)->toPlainText();
        // The port in the expected text is taken from the address actually used, so the refusing
        // address gets its own port.
        QVERIFY2(text.startsWith(c.text.arg(QUrl(address).port())), qPrintable(text));
        dialog.reject();
    }
}

// A page that names a file on this machine or a relative image gets neither one loaded, and no
// second request is made to the server.
void WebTest::TheVersionHistoryLoadsNothingElse() {
    // A picture on this machine that a page names is not read.
    TempDir dir;
    const QString picture = QString::fromStdString(dir.File("secret.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    const QUrl local = QUrl::fromLocalFile(picture);
    m_server->SetReply({LoopbackServer::Behaviour::Answer,
                        200,
                        "<p>pictures: <img src=\"" + local.toEncoded() + "\"> <img src=\"/logo.png\"></p>",
                        {}});
    CCheckForUpdatesDlg dialog(m_window.get());
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded(), kWaitMs);
    // The extra time lets any image loading happen before the document is examined.
    QTest::qWait(100);
    QTextDocument* document = Control<CVersionHistoryBrowser>(dialog, 1019)->document();
    // The resource might be stored either as an image or as raw bytes, so both forms are tried
    // before checking that nothing was loaded.
    const QVariant resource = document->resource(QTextDocument::ImageResource, local);
    QImage loaded = resource.value<QImage>();
    if (loaded.isNull()) {
        loaded.loadFromData(resource.toByteArray());
    }
    QVERIFY(loaded.isNull());
    QCOMPARE(m_server->Requests().size(), 1);
}

// The dialog's size is stored when the dialog closes and restored the next time it opens.
void WebTest::TheVersionHistoryKeepsItsPlacement() {
    m_server->SetReply({LoopbackServer::Behaviour::Answer, 200, "<p>history</p>", {}});
    QSize first;
    {
        CCheckForUpdatesDlg dialog(m_window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(dialog.width() + 90, dialog.height() + 70);
        first = dialog.size();
        dialog.accept();
    }
    // The same INI store in user scope that the program uses; the width is kept under HorizSize.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    QCOMPARE(store.value(QStringLiteral("Settings/Check For Updates/HorizSize")).toInt(), first.width());
    CCheckForUpdatesDlg again(m_window.get());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), first);
    again.reject();
}

namespace {

// The form's controls that sending locks: all but Cancel.
QList<QWidget*> LockedWhileSending(const CFeedbackDlg& dialog) {
    // Six controls, plus every label the form holds.
    QList<QWidget*> locked = {Control<QPushButton>(dialog, 257),     Control<QLineEdit>(dialog, 1070),
                              Control<QPlainTextEdit>(dialog, 1075), Control<QComboBox>(dialog, 1079),
                              Control<QComboBox>(dialog, 1082),      Control<QComboBox>(dialog, 1086)};
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        locked << label;
    }
    return locked;
}

// A valid comment and address, so sending gets past the form's own checks.
void FillFeedback(CFeedbackDlg& dialog) {
    Control<QPlainTextEdit>(dialog, 1075)->setPlainText(QStringLiteral("It crashed.\nTwice."));
    Control<QLineEdit>(dialog, 1070)->setText(QStringLiteral("me@example.org"));
}

} // namespace

void WebTest::TheFeedbackFormChecksLocksAndReports() {
    using B = LoopbackServer::Behaviour;
    {
        CFeedbackDlg dialog(kSystem, m_window.get());
        dialog.show();
        // Each list opens on its first choice.
        const QList<std::pair<int, QStringList>> lists = {
            {1079, {"The program in general", "An interface design issue", "A feature suggestion", "A bug"}},
            {1082, {"Not a problem", "Noticeable", "Annoying", "Intolerable"}},
            {1086, {"At home", "At work", "Both at home and work"}},
        };
        for (const auto& [number, items] : lists) {
            auto* list = Control<QComboBox>(dialog, number);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i) {
                shown << list->itemText(i);
            }
            QCOMPARE(shown, items);
            QCOMPARE(list->currentIndex(), 0);
        }

        // A comment of blanks is no comment: nothing is sent.
        Control<QPlainTextEdit>(dialog, 1075)->setPlainText(QStringLiteral("  \n\t "));
        {
            BoxAnswerer boxes;
            Control<QPushButton>(dialog, 257)->click();
            QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("The 'Comment' field cannot be empty!")});
        }
        QVERIFY(m_server->Requests().isEmpty());

        // While it is sent the form is locked, all but Cancel.
        FillFeedback(dialog);
        // A stalled server keeps the send open, so the locked state can be observed.
        m_server->SetReply({B::Stall, 0, {}, {}});
        Control<QPushButton>(dialog, 257)->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->Requests().size(), 1, kWaitMs);
        const QList<QWidget*> locked = LockedWhileSending(dialog);
        // The six controls plus five labels. Adding a label to the form changes this count.
        QCOMPARE(locked.size(), 6 + 5);
        for (QWidget* widget : locked) {
            QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
        }
        // Control 2 is Cancel, the one control left enabled while sending.
        QVERIFY(Control<QPushButton>(dialog, 2)->isEnabled());
        // Cancelling also ends the send in progress.
        dialog.reject();
        QVERIFY(!dialog.Sending());
    }

    // Failures are told and leave the form filled and ready to send again.
    struct Case {
        const char* what;
        LoopbackServer::Reply reply;
        QString message; // the start of the message
    };
    // Success comes last because a sent form closes and cannot be sent again. Only status 200
    // counts as sent; 404 and 500 get the same message.
    const Case cases[] = {
        {"server error",
         {B::Answer, 500, "oops", {}},
         QStringLiteral("Failed to get return code for operation.")},
        {"not found", {B::Answer, 404, {}, {}}, QStringLiteral("Failed to get return code for operation.")},
        {"no HTTP answer", {B::Garbage, 0, {}, {}}, QStringLiteral("Failed to reach the server ")},
        {"success", {B::Answer, 200, "thanks", {}}, QStringLiteral("Your feedback was sent successfully!")},
    };
    CFeedbackDlg dialog(kSystem, m_window.get());
    dialog.show();
    FillFeedback(dialog);
    const QList<QWidget*> locked = LockedWhileSending(dialog);
    for (const Case& c : cases) {
        m_server->SetReply(c.reply);
        BoxAnswerer boxes;
        QSignalSpy ended(&dialog, &CFeedbackDlg::SendEnded);
        Control<QPushButton>(dialog, 257)->click();
        QVERIFY2(ended.wait(kWaitMs), c.what);
        QVERIFY2(boxes.Texts().size() == 1 && boxes.Texts()[0].startsWith(c.message),
                 qPrintable(QString::fromLatin1(c.what) + QStringLiteral(": ") + boxes.Texts().join('|')));
        // The first argument of the first SendEnded signal says whether the feedback was sent.
        const bool sent = ended.front().front().toBool();
        QVERIFY2(sent == (c.reply.status == 200), c.what);
        QVERIFY2(dialog.isVisible() == !sent, c.what);
        if (!sent) {
            for (QWidget* widget : locked) {
                QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
            }
            QVERIFY2(Control<QPlainTextEdit>(dialog, 1075)->toPlainText() ==
                         QStringLiteral("It crashed.\nTwice."),
                     c.what);
            QVERIFY2(Control<QLineEdit>(dialog, 1070)->text() == QStringLiteral("me@example.org"), c.what);
        }
    }
    // The success case accepted the dialog.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The same input went out every time (the HTTP client itself tries again
    // after an answer that is no HTTP).
    const QList<SeenRequest>& requests = m_server->Requests();
    // One stalled request from the first block, plus one for each of the four cases, plus any the
    // client repeated itself. Every one of them carried the same filled-in body.
    QVERIFY(requests.size() >= 1 + 4);
    for (const SeenRequest& request : requests) {
        QVERIFY(request.body.endsWith("&email=me%40example.org&comment=It%20crashed.%0D\nTwice."));
    }
}

// Cancelling during a send rejects the form at once, and an answer that comes later shows no
// message.
void WebTest::TheFeedbackFormCanBeLeftWhileSending() {
    m_server->SetReply({LoopbackServer::Behaviour::Stall, 0, {}, {}});
    {
        BoxAnswerer boxes;
        CFeedbackDlg dialog(kSystem, m_window.get());
        dialog.show();
        Control<QPlainTextEdit>(dialog, 1075)->setPlainText(QStringLiteral("bye"));
        Control<QPushButton>(dialog, 257)->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->Requests().size(), 1, kWaitMs);
        Control<QPushButton>(dialog, 2)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The answer that comes after the form was left is nobody's business.
        m_server.reset();
        QTest::qWait(200);
        QVERIFY(boxes.Texts().isEmpty());
    }
}

// The support page opens in the browser only after OK, and as a URL with its form in the query
// string; the server itself never sees a request.
void WebTest::TheSupportPageOpensAfterAsking() {
    struct Case {
        const char* what;
        QMessageBox::StandardButton answer;
        bool opens;
    };
    const Case cases[] = {{"OK", QMessageBox::Ok, true}, {"Cancel", QMessageBox::Cancel, false}};
    for (const Case& c : cases) {
        UrlCatcher browser;
        BoxAnswerer boxes{c.answer};
        RunOnlineSupport(m_window.get());
        QVERIFY2(boxes.Texts() == QStringList{QStringLiteral(
                                      "This will open your default web browser. Do you want to continue?")},
                 c.what);
        const QList<QUrl> expected = {QUrl(
            m_server->Address() +
            QStringLiteral(
                "/cgi-bin/pwxp.cgi?Action=OnlineSupport&Protocol=1.0&Application=Dravelon&Version=1.3.1"))};
        QVERIFY2(browser.opened == (c.opens ? expected : QList<QUrl>()), c.what);
        if (c.opens) {
            // The encoded form is compared as well, to show the query goes out exactly as written.
            QCOMPARE(
                browser.opened.front().toEncoded(),
                m_server->Address().toUtf8() +
                    "/cgi-bin/pwxp.cgi?Action=OnlineSupport&Protocol=1.0&Application=Dravelon&Version=1.3.1");
        }
    }
    QVERIFY(m_server->Requests().isEmpty());
}

// Without a connection, each command shows only the connection message: no dialog and no browser.
void WebTest::NothingOpensWithoutAConnection() {
    SetConnectionTest([] { return false; });
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"check for updates", [this] { RunCheckForUpdates(m_window.get()); }},
        {"online support", [this] { RunOnlineSupport(m_window.get()); }},
        {"feedback", [this] { RunFeedback(m_window.get()); }},
    };
    for (const auto& [what, run] : commands) {
        UrlCatcher browser;
        BoxAnswerer boxes;
        QStringList dialogs;
        // Any dialog that appears is recorded by class name and rejected, so the run cannot block;
        // the list must stay empty.
        boxes.dialogs = [&dialogs](QWidget& dialog) {
            dialogs << QString::fromUtf8(dialog.metaObject()->className());
            static_cast<QDialog&>(dialog).reject();
            return true;
        };
        run();
        QVERIFY2(boxes.Texts() == QStringList{QStringLiteral(
                                      "You need to be connected to the internet for this to work.")},
                 what);
        QVERIFY2(dialogs.isEmpty() && browser.opened.isEmpty(), what);
    }
    QVERIFY(m_server->Requests().isEmpty());
}

// Starts the real program, which at start checks for updates when no check is recorded, and reads
// the record it writes.
void WebTest::TheProgramChecksAtStartWhenAWeekHasPassed() {
    // The real connection test is used, because the program in its own process cannot see the
    // stub.
    SetConnectionTest(nullptr);
    if (!InternetConnected()) {
        QSKIP("this machine has no network connection, so the program does not check");
    }
    m_server->SetReply({LoopbackServer::Behaviour::Answer, 200, "<LATEST>1.3.1</LATEST>", {}});
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    store.setValue(QStringLiteral("Settings/Application/PlaySound"), 0);
    store.sync();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display; the variable points it at the
    // test server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DRAVELON_SITE_URL"), m_server->Address());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QString::fromUtf8(DRAVELON_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // Taken after the start, so the recorded time can be compared to it.
    const auto started = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->Requests().size(), 1, 30000);
    QCOMPARE(m_server->Requests().front().body, kUpdateCheckBody);
    // The answer is recorded as the last check.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&store] {
            store.sync();
            return store.value(QStringLiteral("Info/LastUpdateCheck")).toUInt() != 0;
        }(),
        30000);
    const std::uint32_t recorded = store.value(QStringLiteral("Info/LastUpdateCheck")).toUInt();
    // The window allows five seconds before the start and a minute after it, for the time the
    // program takes to check.
    QVERIFY(recorded >= started - 5 && recorded <= started + 60);
    // The program keeps running after its check, so it is killed and reaped.
    program.kill();
    program.waitForFinished();
}

DRAVELON_GUI_TEST_MAIN(WebTest)
#include "web_test.moc"
