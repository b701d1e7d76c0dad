// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/webpost.h"

#include "core/format/valueformatter.h"
#include "core/frontend/uitext.h"
#include "dravelon/web/siteaddress.h"
#include "dravelon/web/webforms.h"
#include "dravelon/web/webmessages.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace {

// Errors of the connection itself (as opposed to an answer with an error
// status): nothing the server said can be trusted whole.
bool ConnectionError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

} // namespace

// The constructor only prepares the two single-shot timers; neither runs until Start. Both lead
// into Fail, so a stall and an overrun end the same way as a reply that is too large: the reply is
// aborted, and Finished reports the failure. The proxy setting is a static Qt setting, so it
// applies to the whole application and not just to this object's manager.
CWebPost::CWebPost(QObject* parent, WebLimits limits)
    : QObject(parent), m_limits(limits), m_manager(new QNetworkAccessManager(this)) {
    // The desktop's proxy settings (the proxy variables of the environment).
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_inactivity.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this, [this] { Fail(Failure::Stalled); });
    connect(&m_deadline, &QTimer::timeout, this, [this] { Fail(Failure::Deadline); });
}

CWebPost::~CWebPost() {
    Cancel();
}

// Any running request is cancelled first, so a second Start drops the earlier `done` without
// calling it. The body, the failure and the callback are reset so that nothing from the previous
// request leaks into this one.
void CWebPost::Start(const QUrl& url, const QByteArray& body, std::function<void(const WebAnswer&)> done) {
    Cancel();
    m_url = url;
    m_body.clear();
    m_failure = Failure::None;
    m_done = std::move(done);

    QNetworkRequest request(url);
    request.setHeader(
        QNetworkRequest::ContentTypeHeader,
        QByteArray(webforms::kContentType.data(), static_cast<qsizetype>(webforms::kContentType.size())));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Dravelon"));
    // Redirects are followed unless they lower the protection, for example from https to http.
    // Once more than maxRedirects have been followed, the reply ends with TooManyRedirectsError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_limits.maxRedirects);
    // The cache is never consulted, so every check asks the server again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_reply = m_manager->post(request, body);
    connect(m_reply, &QNetworkReply::readyRead, this, &CWebPost::Received);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &CWebPost::HeadersArrived);
    // Upload progress, download progress and each redirect count as activity and restart the
    // inactivity timer. The deadline is never restarted, so it bounds the whole request, redirects
    // included.
    connect(m_reply, &QNetworkReply::uploadProgress, this, &CWebPost::Activity);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &CWebPost::Activity);
    connect(m_reply, &QNetworkReply::redirected, this, &CWebPost::Activity);
    connect(m_reply, &QNetworkReply::finished, this, &CWebPost::Finished);
    m_inactivity.start(m_limits.inactivityMs);
    m_deadline.start(m_limits.deadlineMs);
}

// The reply is disconnected before it is aborted, so no signal that abort emits reaches Received,
// Finished or the other slots. deleteLater is used because Cancel can run from inside one of the
// reply's own signals. Clearing m_done guarantees the callback is never called for this request.
void CWebPost::Cancel() {
    m_inactivity.stop();
    m_deadline.stop();
    if (m_reply != nullptr) {
        QNetworkReply* reply = std::exchange(m_reply, nullptr);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_done = nullptr;
}

void CWebPost::Activity() {
    if (m_reply != nullptr) {
        m_inactivity.start(m_limits.inactivityMs);
    }
}

// metaDataChanged fires for every hop, redirects included. The 3xx test keeps a redirect's own
// Content-Length from counting. For example, a 200 announcing 3000000 bytes against the default
// limit of 2097152 fails at once. An answer without Content-Length, such as a chunked one, is
// checked only by Received.
void CWebPost::HeadersArrived() {
    if (m_reply == nullptr) {
        return;
    }
    // A redirect's own length does not count; the answer's does.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (length.isValid() && length.toLongLong() > m_limits.maxAnswerBytes && (status < 300 || status > 399)) {
        Fail(Failure::TooLarge);
    }
}

// The limit applies to the running total, not to one chunk. With a 2097152-byte limit, two
// 1200000-byte chunks fail on the second one.
void CWebPost::Received() {
    if (m_reply == nullptr) {
        return;
    }
    Activity();
    m_body += m_reply->readAll();
    if (m_body.size() > m_limits.maxAnswerBytes) {
        Fail(Failure::TooLarge);
    }
}

// The first failure wins. A timer or size check that fires later cannot replace it. A timer that
// fires after Finished has taken the reply does nothing.
void CWebPost::Fail(Failure failure) {
    if (m_reply == nullptr || m_failure != Failure::None) {
        return;
    }
    m_failure = failure;
    // Ends in Finished, which reports the failure.
    m_reply->abort();
}

// This object's own failures decide the message first. Stalled and Deadline share the timed-out
// text. With Failure::None, the reply's own error decides: too many redirects has its own text,
// and any other error is reported with Qt's error string.
std::string CWebPost::FailureText(Failure failure, QNetworkReply& reply) const {
    const std::string server = ServerName(m_url);
    switch (failure) {
    case Failure::Stalled:
    case Failure::Deadline:
        return UiTextNumber(kMsgServerTimedOut, server);
    case Failure::TooLarge:
        return UiTextNumber(kMsgAnswerTooLarge, server, CValueFormatter::Grouped(m_limits.maxAnswerBytes));
    case Failure::None:
        break;
    }
    if (reply.error() == QNetworkReply::TooManyRedirectsError) {
        return UiTextNumber(kMsgTooManyRedirects, server);
    }
    return UiTextNumber(kMsgServerUnreachable, server, reply.errorString().toStdString());
}

// m_reply is taken at once, so any signal or timer arriving from here on sees no request and
// returns.
void CWebPost::Finished() {
    if (m_reply == nullptr) {
        return;
    }
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    m_inactivity.stop();
    m_deadline.stop();
    WebAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A missing HTTP status means no HTTP answer was read, so it counts as a failure even when the
    // reply shows no error. Content and server errors, such as 404 or 500, are not connection
    // errors; they come back as Answered with their status.
    if (m_failure != Failure::None || ConnectionError(reply->error()) || !status.isValid()) {
        answer.outcome = WebAnswer::Outcome::Failed;
        answer.error = FailureText(m_failure, *reply);
    } else {
        // Bytes still buffered when finished arrives never passed through Received, so the size
        // limit is checked again on the complete body.
        m_body += reply->readAll();
        if (m_body.size() > m_limits.maxAnswerBytes) {
            answer.outcome = WebAnswer::Outcome::Failed;
            answer.error = FailureText(Failure::TooLarge, *reply);
        } else {
            answer.outcome = WebAnswer::Outcome::Answered;
            answer.status = status.toInt();
            answer.body = std::exchange(m_body, QByteArray());
        }
    }
    reply->disconnect(this);
    reply->deleteLater();
    m_body.clear();
    // Last: whoever is told may end this object's owner.
    std::function<void(const WebAnswer&)> done = std::exchange(m_done, nullptr);
    if (done) {
        done(answer);
    }
}
