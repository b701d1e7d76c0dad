// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

// How long a request may take and how much it may bring back.
struct WebLimits {
    // Without a byte going either way for this long, the request is given up.
    int inactivityMs = 30000;
    // The whole request, redirects included, ends within this.
    int deadlineMs = 120000;
    // Answers larger than this are not read.
    qint64 maxAnswerBytes = 2 * 1024 * 1024;
    // Redirects followed before the request is given up.
    int maxRedirects = 5;
};

// How a request ended.
struct WebAnswer {
    // Answered: the server answered with `status` (any status); Failed: it
    // could not be reached or its answer could not be read, `error` says why.
    enum class Outcome { Answered, Failed };

    Outcome outcome = Outcome::Failed;
    int status = 0;
    QByteArray body;
    std::string error;

    // Answered with a status from 200 to 299.
    bool Succeeded() const { return outcome == Outcome::Answered && status >= 200 && status <= 299; }
};

// One form POST to a web server, run by the event loop of the thread that
// made it: the body goes out as "application/x-www-form-urlencoded" from the
// agent "Dravelon", through the proxy the desktop is set up with. Every
// request ends, once, with `done` called on that thread: answered, refused,
// timed out, too large, redirected too often. Destroying the object (or its
// parent) abandons a running request without calling `done`.
class CWebPost final : public QObject {
    Q_OBJECT

public:
    explicit CWebPost(QObject* parent = nullptr, WebLimits limits = {});
    ~CWebPost() override;

    void Start(const QUrl& url, const QByteArray& body, std::function<void(const WebAnswer&)> done);
    bool Running() const { return m_reply != nullptr; }
    // Abandons a running request; `done` is not called.
    void Cancel();

private:
    enum class Failure { None, Stalled, Deadline, TooLarge };

    void Activity();
    void Received();
    void HeadersArrived();
    void Fail(Failure failure);
    void Finished();
    std::string FailureText(Failure failure, QNetworkReply& reply) const;

    WebLimits m_limits;
    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    QUrl m_url;
    QByteArray m_body;
    Failure m_failure = Failure::None;
    QTimer m_inactivity;
    QTimer m_deadline;
    std::function<void(const WebAnswer&)> m_done;
};
