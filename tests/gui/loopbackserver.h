// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// One request as it came over the wire.
struct SeenRequest {
    QByteArray method;
    QByteArray target; // the path and query of the request line
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the named header (any case); empty when missing.
    QByteArray Header(const QByteArray& name) const;
    // How often the named header was sent.
    int HeaderCount(const QByteArray& name) const;
};

// An HTTP server on 127.0.0.1 at a port of its own, run by the test's event
// loop, which records every request and answers each as told: normally, or
// as a broken server would.
class LoopbackServer : public QObject {
    Q_OBJECT

public:
    enum class Behaviour {
        Answer,         // the status and body below
        Stall,          // reads the request and never answers
        Drip,           // announces a body and sends one byte of it every 100 ms
        CloseAtOnce,    // closes the connection without a word
        Garbage,        // answers with a line that is no HTTP
        RedirectToSelf, // 307 to the same address, every time
        HugeDeclared,   // announces a body of 100 MB and sends a little of it
        HugeStreamed,   // sends 3 MiB without announcing a length, then closes
    };
    struct Reply {
        Behaviour behaviour = Behaviour::Answer;
        int status = 200;
        QByteArray body;
        // When set, a request for another path is sent here with a 307.
        QByteArray redirectTo;
    };

    LoopbackServer();
    ~LoopbackServer() override;

    // "http://127.0.0.1:PORT"
    QString Address() const;
    quint16 Port() const { return m_server.serverPort(); }
    void SetReply(Reply reply) { m_reply = std::move(reply); }
    const QList<SeenRequest>& Requests() const { return m_requests; }

signals:
    void RequestSeen();

private:
    void Accept();
    void Read(QTcpSocket* socket);
    void Respond(QTcpSocket* socket, const SeenRequest& request);

    QTcpServer m_server;
    Reply m_reply;
    QList<SeenRequest> m_requests;
};

// An address where nothing listens: the port of a server that was closed.
QString RefusingAddress();
