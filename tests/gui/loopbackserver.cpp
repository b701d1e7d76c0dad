// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopbackserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Name of the dynamic socket property that holds bytes received but not yet used by a complete
// request, between readyRead signals.
constexpr char kBuffer[] = "buffer";

// The reason phrase is always Status; only the number varies.
QByteArray StatusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
}

// A complete request in `data`: its length, or 0 while parts are missing.
qsizetype Parse(const QByteArray& data, SeenRequest& request) {
    // Without the blank line that ends the headers nothing can be parsed yet.
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) {
        return 0;
    }
    // Splitting on the line feed and trimming each line drops the carriage return that ends it.
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // Reset so that nothing from a request parsed earlier carries over.
    request = SeenRequest();
    request.method = first.value(0);
    request.target = first.value(1);
    request.version = first.value(2);
    // Without a Content-Length header the body is empty; when the header repeats, the last value
    // counts.
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            length = value.toLongLong();
        }
    }
    // Example: a request line GET / HTTP/1.1, then Content-Length: 3, a blank line and abc puts
    // the blank line at 33, so the request is complete at 40 bytes and 40 is returned; with only
    // ab received so far, 0 is returned.
    if (data.size() < end + 4 + length) {
        return 0;
    }
    request.body = data.mid(end + 4, length);
    return end + 4 + length;
}

} // namespace

// Returns the first matching header's value; later duplicates show only in the headers list and
// HeaderCount.
QByteArray SeenRequest::Header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

int SeenRequest::HeaderCount(const QByteArray& name) const {
    int count = 0;
    for (const auto& header : headers) {
        count += header.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    return count;
}

LoopbackServer::LoopbackServer() {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::Accept);
    // Port 0 lets the system pick a free port, which Address and Port read back.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qFatal("the loopback server cannot listen: %s", qPrintable(m_server.errorString()));
    }
}

LoopbackServer::~LoopbackServer() {
    m_server.close();
}

QString LoopbackServer::Address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackServer::Accept() {
    // Takes every queued connection; each socket is parented to the server object and deleted
    // after it disconnects.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackServer::Read(QTcpSocket* socket) {
    // Bytes left from earlier reads come first, so a request split over several packets is parsed
    // once it is whole.
    QByteArray data = socket->property(kBuffer).toByteArray() + socket->readAll();
    SeenRequest request;
    // Several pipelined requests in one read are each recorded and answered in turn; the loop ends
    // when Parse returns 0, and what remains is kept on the socket.
    while (const qsizetype used = Parse(data, request)) {
        data.remove(0, used);
        m_requests.append(request);
        Respond(socket, request);
        emit RequestSeen();
    }
    socket->setProperty(kBuffer, data);
}

void LoopbackServer::Respond(QTcpSocket* socket, const SeenRequest& request) {
    const Reply& reply = m_reply;
    // The redirect check comes before any behaviour: requests for other paths get the 307, and
    // only a request for redirectTo itself gets the behaviour.
    if (!reply.redirectTo.isEmpty() && request.target != reply.redirectTo) {
        socket->write(StatusLine(307) + "Location: " + reply.redirectTo + "\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    switch (reply.behaviour) {
    case Behaviour::Answer:
        // Connection: close is followed by disconnectFromHost, which lets the written bytes go out
        // before the socket closes.
        socket->write(StatusLine(reply.status) +
                      "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
        return;
    case Behaviour::Stall:
        return;
    case Behaviour::Drip: {
        // 1000 bytes at one per 100 ms would take 100 s; the timer is a child of the socket, so it
        // goes away with it.
        socket->write(StatusLine(200) + "Content-Length: 1000\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(100);
        return;
    }
    case Behaviour::CloseAtOnce:
        socket->abort();
        return;
    case Behaviour::Garbage:
        socket->write("THIS IS NO ANSWER\r\n\r\n");
        socket->disconnectFromHost();
        return;
    case Behaviour::RedirectToSelf:
        // Sends the request's own target back as the Location, so a client that follows redirects
        // never gets a body.
        socket->write(StatusLine(307) + "Location: " + request.target + "\r\nContent-Length: 0\r\n\r\n");
        return;
    case Behaviour::HugeDeclared:
        // Announces 100000000 bytes but sends only 4096 and keeps the connection open.
        socket->write(StatusLine(200) + "Content-Length: 100000000\r\n\r\n" + QByteArray(4096, 'x'));
        return;
    case Behaviour::HugeStreamed:
        // 3 MiB is 3145728 bytes; with no Content-Length, the close is what ends the body.
        socket->write(StatusLine(200) + "Connection: close\r\n\r\n" + QByteArray(3 * 1024 * 1024, 'x'));
        socket->disconnectFromHost();
        return;
    }
}

QString RefusingAddress() {
    // Listens on a system-chosen port only to learn a free number, then closes so that nothing
    // listens there.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        qFatal("no free port");
    }
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
