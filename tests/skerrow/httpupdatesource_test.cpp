// SPDX-License-Identifier: GPL-3.0-or-later
// The update document fetched over HTTP from a server on the loopback
// interface that the tests start and stop themselves.
#include "skerrow/httpupdatesource.h"

#include "core/errors/stringtable.h"
#include "core/settings/selfexesettings.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A tiny HTTP server on 127.0.0.1 with a port of the system's choice. Each
// connection's request is read up to its blank line and handed to `answer`,
// which writes whatever it likes to the socket; a handler that stalls waits on
// Stalled() until the server stops.
class LoopbackServer {
public:
    using Answer = std::function<void(LoopbackServer&, int fd, const std::string& request)>;

    // The address is zeroed, so port 0 asks the system for a free port, which getsockname then
    // reads back. If socket fails, bind on -1 fails too and takes the same path. Any failure is
    // reported without ending the test, leaving port 0 and no server thread, which the destructor
    // copes with through joinable().
    explicit LoopbackServer(Answer answer) : m_answer(std::move(answer)) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads and writes length, so it must hold the size of the address first.
        socklen_t length = sizeof(address);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback server";
            return;
        }
        m_port = ntohs(address.sin_port);
        // The thread starts only once the socket listens, and a client that connects before Serve
        // reaches accept waits in the backlog of 8.
        m_thread = std::thread([this] { Serve(); });
    }
    // Setting m_stopping under the mutex and notifying frees a handler blocked in Stalled and
    // makes Serve return at its next check, at most one 50 ms poll later. The listener is closed
    // only after the join, so Serve never polls a closed descriptor.
    ~LoopbackServer() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stop.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        close(m_listener);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "127.0.0.1:" + std::to_string(m_port) + path; }
    // Serve increments the counter on the server thread while the test reads it, hence the atomic.
    int Requests() const { return m_requests; }
    std::string LastRequest() {
        std::lock_guard lock(m_mutex);
        return m_lastRequest;
    }

    // Blocks a handler until the server is stopped.
    void Stalled() {
        // While a handler waits here, the serving thread accepts nothing else and keeps this
        // connection open, so the client gets neither bytes nor a close until the server is
        // destroyed.
        std::unique_lock lock(m_mutex);
        m_stop.wait(lock, [this] { return m_stopping; });
    }

    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a write to a closed
    // peer fail with an error instead of raising SIGPIPE in the test process.
    static void Send(int fd, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return; // the client has gone: no more to say
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    static std::string Response(const std::string& status, const std::string& body,
                                const std::string& headers = "") {
        // Content-Length is the body's own size. For example, status "404 Not Found" with body
        // "LATESTVERSION=9" gives "HTTP/1.1 404 Not Found\r\nContent-Length: 15\r\nConnection:
        // close\r\n\r\nLATESTVERSION=9". Each extra header must end in "\r\n" itself.
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

private:
    void Serve() {
        for (;;) {
            pollfd p{m_listener, POLLIN, 0};
            // The 50 ms timeout lets the loop see m_stopping even when nobody connects, and
            // connections are handled one at a time on this thread. A poll error ends the server.
            if (poll(&p, 1, 50) < 0) {
                return;
            }
            {
                std::lock_guard lock(m_mutex);
                // This is checked after poll, so a connection still waiting when the server stops
                // is never answered.
                if (m_stopping) {
                    return;
                }
            }
            if ((p.revents & POLLIN) == 0) {
                continue;
            }
            const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            std::string request;
            char buffer[1024];
            // Only the header block is read, up to its blank line. If the client closes or fails
            // first, whatever arrived is taken as the request.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // The count goes up even for an incomplete request, so Requests() counts accepted
            // connections.
            ++m_requests;
            {
                std::lock_guard lock(m_mutex);
                m_lastRequest = request;
            }
            m_answer(*this, fd, request);
            // Closing after the answer ends a Connection: close response, so an answer that sends
            // less than its Content-Length gives the client a cut-off body.
            close(fd);
        }
    }

    Answer m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    // The mutex guards m_stopping and m_lastRequest. Only the destructor signals m_stop.
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::atomic<int> m_requests{0};
    std::string m_lastRequest;
};

class HttpUpdateSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Skerrow table supplies the texts the cases compare, such as "There are no updates
        // available!".
        CStringTable::Install(SkerrowStringTable());
        // The loopback server is asked directly, whatever proxy the machine has.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
    }
    // This installs the Dravelon table rather than restoring whatever was installed before SetUp.
    void TearDown() override { CStringTable::Install(DravelonStringTable()); }

    // Short limits keep the stalling server's test short; the rules are the
    // same as with the wizard's own.
    static HttpUpdateSource::Limits TestLimits() {
        HttpUpdateSource::Limits limits;
        // With both limits at 2000 ms, each stalling case ends in about two seconds. The other
        // fields keep their defaults.
        limits.connectMs = 2000;
        limits.totalMs = 2000;
        return limits;
    }
};

TEST_F(HttpUpdateSourceTest, DocumentsServedAndTheWizardsVerdict) {
    using K = UpdateOutcome::Kind;
    struct Case {
        const char* name;
        std::string response;
        const char* ownVersion;
        K kind;
        PageResult page;
        const char* message; // Failed and NoUpdate: the text shown
    };
    const Case cases[] = {
        {"newer", LoopbackServer::Response("200 OK", "LATESTVERSION=1.1\r\nWINDOWTITLE=t\r\n"), "1.0",
         K::Available, PageResult::Next, ""},
        {"forced", LoopbackServer::Response("200 OK", "LATESTVERSION=2\nFORCEUPDATE=1\n"), "1.0",
         K::Available, PageResult::Stay, ""},
        {"same", LoopbackServer::Response("200 OK", "LATESTVERSION=1.0.0.0\n"), "1.0", K::NoUpdate,
         PageResult::Next, "There are no updates available!"},
        {"older", LoopbackServer::Response("200 OK", "LATESTVERSION=1.2"), "1.10", K::NoUpdate,
         PageResult::Next, "There are no updates available!"},
        {"no keys", LoopbackServer::Response("200 OK", "<html>hello</html>"), "1.0", K::Failed,
         PageResult::Stay, nullptr},
        {"binary", LoopbackServer::Response("200 OK", std::string("\0\1\2LATESTVERSION=5", 18)), "1.0",
         K::Failed, PageResult::Stay, nullptr},
        {"not found", LoopbackServer::Response("404 Not Found", "LATESTVERSION=9"), "1.0", K::Failed,
         PageResult::Stay, "Not Found"},
        {"server error", LoopbackServer::Response("500 Internal Server Error", ""), "1.0", K::Failed,
         PageResult::Stay, "Internal Server Error"},
        {"status without text", LoopbackServer::Response("503", ""), "1.0", K::Failed, PageResult::Stay,
         "The server answered with status 503."},
        {"no http at all", "garbage\r\n\r\n", "1.0", K::Failed, PageResult::Stay, nullptr},
        {"empty answer", "", "1.0", K::Failed, PageResult::Stay, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(
            [&c](LoopbackServer&, int fd, const std::string&) { LoopbackServer::Send(fd, c.response); });
        CSelfExeSettings settings;
        settings.VERSION = c.ownVersion;
        settings.INFOURL = "http://" + server.Url("/updateinfo.txt");
        HttpUpdateSource source(TestLimits());
        const UpdateOutcome outcome = RunUpdateCheck(source, settings);
        EXPECT_EQ(outcome.kind, c.kind) << outcome.message;
        EXPECT_EQ(outcome.page, c.page);
        // Every outcome other than Available must carry some text, including in cases where
        // c.message is null and the exact wording is left open.
        EXPECT_FALSE(outcome.message.empty() && c.kind != K::Available);
        if (c.message) {
            EXPECT_EQ(outcome.message, c.message);
        }
        // Exactly one request per check, so a failing document is not asked for a second time.
        EXPECT_EQ(server.Requests(), 1);
    }
}

TEST_F(HttpUpdateSourceTest, OneGetOfTheAddressesPathWithTheWizardsName) {
    LoopbackServer server([](LoopbackServer&, int fd, const std::string&) {
        // After the key, the body ends in two newlines, a space, a tab and "\r\n", and the fetch
        // must drop all of them.
        LoopbackServer::Send(fd, LoopbackServer::Response("200 OK", "LATESTVERSION=1\n\n \t\r\n"));
    });
    HttpUpdateSource source(TestLimits());
    // Without a scheme, as the settings allow.
    const UpdateFetch fetch = source.Fetch(server.Url("/cgi-bin/info.cgi?file=a"));
    ASSERT_TRUE(fetch.ok) << fetch.error;
    EXPECT_EQ(fetch.document, "LATESTVERSION=1"); // white space at the end removed
    const std::string request = server.LastRequest();
    // The path and query string reach the request line unchanged, and the Host header carries the
    // port.
    EXPECT_TRUE(request.starts_with("GET /cgi-bin/info.cgi?file=a HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Skerrow Wizard\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
              std::string::npos)
        << request;
}

TEST_F(HttpUpdateSourceTest, OversizedDocumentIsCutAtTheLimit) {
    // The key line that counts stands beyond the limit and is not seen.
    std::string body =
        "LATESTVERSION=1.0\n" + std::string(kUpdateDocumentLimit, '#') + "\nLATESTVERSION=9.0\n";
    // The padding makes the answer far longer than the limit. If the fetch stops reading early,
    // Send on the server returns quietly once the peer has gone.
    body += std::string(4 * kUpdateDocumentLimit, 'x');
    LoopbackServer server([&body](LoopbackServer&, int fd, const std::string&) {
        LoopbackServer::Send(fd, LoopbackServer::Response("200 OK", body));
    });
    HttpUpdateSource source(TestLimits());
    const UpdateFetch fetch = source.Fetch(server.Url("/big"));
    ASSERT_TRUE(fetch.ok) << fetch.error;
    // The kept prefix is "LATESTVERSION=1.0\n" followed by kUpdateDocumentLimit - 18 '#' bytes, so
    // the 9.0 line lies outside it.
    EXPECT_EQ(fetch.document, body.substr(0, kUpdateDocumentLimit));

    CSelfExeSettings settings;
    settings.VERSION = "1.0";
    // Only 1.0 is seen, which equals the own VERSION, hence NoUpdate.
    EXPECT_EQ(JudgeUpdate(fetch, settings).kind, UpdateOutcome::Kind::NoUpdate);
}

TEST_F(HttpUpdateSourceTest, NothingHangsAndEveryFailureHasItsText) {
    struct Case {
        const char* name;
        LoopbackServer::Answer answer;
    };
    const Case cases[] = {
        {"stall mid-answer",
         [](LoopbackServer& s, int fd, const std::string&) {
             // Content-Length promises 1000 bytes but only 15 follow. The connection then stays
             // open until the server stops, so only the 2000 ms total limit can end the fetch.
             LoopbackServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nLATESTVERSION=2");
             s.Stalled();
         }},
        {"stall before the status line", [](LoopbackServer& s, int, const std::string&) { s.Stalled(); }},
        {"redirect loop",
         [](LoopbackServer&, int fd, const std::string&) {
             // Each answer points back to /again on the same server, and the bound of 6 requests
             // checked below shows that redirects stop being followed.
             LoopbackServer::Send(fd, LoopbackServer::Response("302 Found", "", "Location: /again\r\n"));
         }},
        {"redirect to a local file",
         [](LoopbackServer&, int fd, const std::string&) {
             // A redirect to a file: address must fail the fetch rather than be followed.
             LoopbackServer::Send(
                 fd, LoopbackServer::Response("302 Found", "", "Location: file:///etc/hostname\r\n"));
         }},
        {"cut mid-answer",
         [](LoopbackServer&, int fd, const std::string&) {
             // Like the stall, but the connection closes after the 15 bytes, so the body ends
             // short of its Content-Length.
             LoopbackServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nLATESTVERSION=2");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.answer);
        HttpUpdateSource source(TestLimits());
        const UpdateFetch fetch = source.Fetch(server.Url("/u"));
        EXPECT_FALSE(fetch.ok) << fetch.document;
        EXPECT_FALSE(fetch.error.empty());
        EXPECT_LE(server.Requests(), 6); // the first request and at most five redirects
    }
}

// The probe binds port 0 to learn a free loopback port, then closes without listening. The fetch
// that follows is refused unless something else takes that port in between.
TEST_F(HttpUpdateSourceTest, RefusedConnectionAndRefusedAddresses) {
    // A port that was just free and has no listener.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);

    HttpUpdateSource source(TestLimits());
    const UpdateFetch refused =
        source.Fetch("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/u");
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());

    const UpdateFetch ftp = source.Fetch("ftp://127.0.0.1/u");
    EXPECT_FALSE(ftp.ok);
    // The error text quotes the address exactly as it was given.
    EXPECT_EQ(ftp.error, "ftp://127.0.0.1/u is not a web address the wizard can ask for updates.");
}

} // namespace
