// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instancechecker.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

// The first byte of a hand-over: whether a text follows.
constexpr char kNoText = 0;
constexpr char kWithText = 1;
// What the receiving window answers once it has the text.
constexpr char kTaken = 1;

// A socket descriptor with one owner.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { Reset(); }
    Socket(Socket&& other) noexcept : m_fd(other.Release()) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
};

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Waits until `fd` is ready for `events` or `deadline` passes; false on a
// timeout or a failure.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Connects to the socket at `path`; an invalid socket when nobody listens.
Socket Connect(const std::string& path) {
    sockaddr_un address{};
    if (!MakeAddress(path, address)) {
        return Socket();
    }
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) {
        return Socket();
    }
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        return socket;
    }
    if (errno != EINTR) {
        return Socket();
    }
    // An interrupted connect goes on by itself; its outcome shows in SO_ERROR.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CInstanceChecker::kHandOverTimeoutMs);
    int error = 0;
    socklen_t length = sizeof(error);
    if (!WaitFor(socket.Get(), POLLOUT, deadline) ||
        ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        return Socket();
    }
    return socket;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool FromThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

// Reads what the peer sends until it closes its side; false on a timeout, a
// failure or more than `limit` bytes.
bool ReadToEnd(int fd, std::string& data, std::size_t limit, std::chrono::steady_clock::time_point deadline) {
    char buffer[4096];
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline)) {
            return false;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        if (data.size() + static_cast<std::size_t>(got) > limit) {
            return false;
        }
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

CInstanceChecker::CInstanceChecker(std::string instanceName) : m_name(std::move(instanceName)) {}

CInstanceChecker::~CInstanceChecker() {
    if (m_listener >= 0) {
        // The socket goes before the listener closes: while it still listens, a
        // new start sees this window and cannot have published its own yet.
        ::unlink(m_socketPath.c_str());
        ::close(m_listener);
    }
}

std::string CInstanceChecker::SocketPath() const {
    std::string folder;
    if (platform::RuntimeFolder(folder) != 0) {
        return std::string();
    }
    return folder + "/CInstanceChecker_" + m_name + ".socket";
}

int CInstanceChecker::LockStartup() {
    return m_startupLock.Lock("CInstanceChecker_" + m_name + ".lock",
                              platform::RuntimeLockFile::Mode::Exclusive);
}

bool CInstanceChecker::PreviousInstanceRunning() const {
    if (m_listener >= 0) {
        return false;
    }
    // A socket file without a listener is left over from a program that ended
    // without removing it: nobody runs there.
    return Connect(SocketPath()).Get() >= 0;
}

bool CInstanceChecker::ActivatePreviousInstance(const std::optional<std::string>& text) {
    bool taken = false;
    Socket socket = Connect(SocketPath());
    if (socket.Get() >= 0) {
        std::string message(1, text ? kWithText : kNoText);
        if (text) {
            message += *text;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverTimeoutMs);
        char answer = 0;
        if (SendAll(socket.Get(), message.data(), message.size()) && ::shutdown(socket.Get(), SHUT_WR) == 0 &&
            WaitFor(socket.Get(), POLLIN, deadline) && ::recv(socket.Get(), &answer, 1, MSG_DONTWAIT) == 1) {
            taken = answer == kTaken;
        }
    }
    ReleaseStartupLock();
    return taken;
}

int CInstanceChecker::PublishOwnWindow() {
    if (m_listener >= 0 || PreviousInstanceRunning()) {
        return 0;
    }
    const std::string path = SocketPath();
    sockaddr_un address{};
    if (!MakeAddress(path, address)) {
        return 0;
    }
    // Whoever published here before has ended (nobody answered above); under
    // the start-up lock nobody else can be publishing now.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        ::unlink(path.c_str());
    }
    Socket listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0 ||
        ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return 0;
    }
    if (::listen(listener.Get(), 8) != 0) {
        ::unlink(path.c_str());
        return 0;
    }
    m_listener = listener.Release();
    m_socketPath = path;
    ReleaseStartupLock();
    return 1;
}

bool CInstanceChecker::ReceiveHandOver(HandOver& handOver) {
    if (m_listener < 0) {
        return false;
    }
    Socket peer;
    for (;;) {
        peer = Socket(::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (peer.Get() >= 0 || errno != EINTR) {
            break;
        }
    }
    if (peer.Get() < 0 || !FromThisUser(peer.Get())) {
        return false;
    }
    std::string data;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverTimeoutMs);
    // A connection that sends nothing only looked whether this window runs.
    if (!ReadToEnd(peer.Get(), data, kMaxTextBytes + 1, deadline) || data.empty()) {
        return false;
    }
    if (data[0] == kNoText && data.size() == 1) {
        handOver.text.reset();
    } else if (data[0] == kWithText) {
        handOver.text = data.substr(1);
    } else {
        return false;
    }
    SendAll(peer.Get(), &kTaken, 1);
    return true;
}
