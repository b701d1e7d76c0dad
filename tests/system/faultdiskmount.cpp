// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultdiskmount.h"

#include "loopdevice.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/loop.h>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared for posix_spawn below, which hands the test process's own environment to the fault disk
// program.
extern char** environ;

namespace {

// How long Mount keeps polling, every 20 ms, for the mount to appear.
constexpr auto kMountWait = std::chrono::seconds(20);
// Each of TearDown's three waits (after the unmount, after SIGTERM, after SIGKILL) gets this long,
// so a program that will not end costs at most three times this.
constexpr auto kExitWait = std::chrono::seconds(5);

// Reads errno when called, so it must run before anything else can change errno; AttachLoop saves
// and restores errno around close for that reason.
std::string SystemText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A file that cannot be opened gives an empty string, not an error; Mount relies on this when it
// adds the program's log to its problem text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the mount table shows the fault disk at `mountPoint`.
bool Mounted(const std::string& mountPoint) {
    std::istringstream lines(ReadText("/proc/self/mountinfo"));
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options ... - type source ...
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point;
        fields >> id >> parent >> numbers >> root >> point;
        // The number of fields before the type varies (optional fields end at " - "), so the type
        // is found after the separator rather than by position; the trailing space in the compare
        // keeps a type that merely starts with fuse.faultdisk from matching.
        const std::size_t dash = line.find(" - ");
        if (point == mountPoint && dash != std::string::npos &&
            line.compare(dash + 3, 15, "fuse.faultdisk ") == 0) {
            return true;
        }
    }
    return false;
}

// The exit status of `pid` once it has ended (-signal when a signal ended it).
bool Reaped(pid_t pid, int& status) {
    int raw = 0;
    pid_t r;
    do {
        // WNOHANG returns 0 while the child still runs, so this never blocks; only EINTR is
        // retried.
        r = ::waitpid(pid, &raw, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // Covers both a running child (0) and an error such as an already reaped child (-1); `status`
    // is left untouched then.
    if (r != pid) {
        return false;
    }
    // Example: exit(3) gives 3, a SIGKILL gives -9.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return true;
}

bool WaitForExit(pid_t pid, std::chrono::steady_clock::duration limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (!Reaped(pid, status)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

std::string FaultDisksUnavailable() {
    // Loop devices are checked first, so their reason is the one given when both are missing.
    if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
        return why;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        return "this machine has no FUSE (/dev/fuse is missing)";
    }
    return {};
}

FaultDiskMount::FaultDiskMount(const std::string& backing) : FaultDiskMount(backing, Options()) {}

FaultDiskMount::FaultDiskMount(const std::string& backing, const Options& options) {
    // An unset or empty TMPDIR falls back to /tmp.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dravelon-faultdisk-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `pattern` then names the created folder; on failure
    // m_folder stays empty and TearDown removes nothing.
    if (!::mkdtemp(pattern.data())) {
        m_problem = SystemText("mkdtemp");
        return;
    }
    m_folder = pattern;
    m_mountPoint = m_folder + "/mnt";
    if (::mkdir(m_mountPoint.c_str(), 0755) != 0) {
        m_problem = SystemText("mkdir " + m_mountPoint);
        return;
    }
    // No loop device is attached when the mount failed; Problem() already says why.
    if (Mount(backing, options) && options.attachLoop) {
        AttachLoop();
    }
}

bool FaultDiskMount::Mount(const std::string& backing, const Options& options) {
    const std::string log = m_folder + "/faultdisk.log";
    // argv points into these strings, so `arguments` must stay alive until posix_spawn has
    // returned.
    std::vector<std::string> arguments = {DRAVELON_FAULTDISK, "--name", options.name, backing, m_mountPoint};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads /dev/null and writes a fresh log in the private folder; stderr is duplicated
    // onto stdout so both land in that one log.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc) below
    // rather than SystemText.
    const int rc = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        m_pid = -1;
        m_problem = std::string("cannot start the fault disk program: ") + std::strerror(rc);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kMountWait;
    // Each round also checks whether the program has ended, so a program that fails at start is
    // reported with its status and log at once instead of after the full wait.
    while (!Mounted(m_mountPoint)) {
        int status = 0;
        if (Reaped(m_pid, status)) {
            m_pid = -1;
            m_problem = "the fault disk program ended with " + std::to_string(status) + ": " + ReadText(log);
            return false;
        }
        // On timeout m_pid is kept, so TearDown still unmounts and stops the program.
        if (std::chrono::steady_clock::now() > deadline) {
            m_problem = "the fault disk program did not mount its file system: " + ReadText(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Set only once the mount shows, so ServedFile() stays empty when mounting failed.
    m_served = m_mountPoint + "/" + options.name;
    return true;
}

bool FaultDiskMount::AttachLoop() {
    const int backing = ::open(m_served.c_str(), O_RDWR | O_CLOEXEC);
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (backing < 0 || control < 0) {
        m_problem = SystemText(backing < 0 ? "open " + m_served : std::string("open /dev/loop-control"));
        if (backing >= 0) {
            ::close(backing);
        }
        if (control >= 0) {
            ::close(control);
        }
        return false;
    }
    // Other tests (and other people) attach loop devices at the same time: a
    // free device can be taken before it is configured here. Try the next one.
    for (int attempt = 0; attempt < 20 && m_loopFd < 0; ++attempt) {
        // Returns a device number, e.g. 7 for /dev/loop7, which is then opened by path.
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            m_problem = SystemText("LOOP_CTL_GET_FREE");
            break;
        }
        const std::string path = "/dev/loop" + std::to_string(number);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        // A device that cannot be opened uses up one of the 20 attempts, and the next free one is
        // asked for.
        if (fd < 0) {
            continue;
        }
        // Zero-initialised so all fields not set here keep their defaults; 512-byte logical blocks
        // match the fault plan's sector size, so each request the kernel sends covers whole
        // sectors.
        loop_config config{};
        config.fd = static_cast<__u32>(backing);
        config.block_size = 512;
        // Autoclear: the device is detached when its last user closes it, this
        // object being the user that stays.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        // Sets the backing file and the flags in one call; the loop device keeps its own reference
        // to the file, so closing `backing` afterwards leaves it attached.
        if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
            m_loopFd = fd;
            m_device = path;
            break;
        }
        // close can change errno, so it is saved here and put back before SystemText reads it.
        const int error = errno;
        ::close(fd);
        // EBUSY means another process configured this device first; any other error ends the
        // search.
        if (error != EBUSY) {
            errno = error;
            m_problem = SystemText("LOOP_CONFIGURE " + path);
            break;
        }
    }
    ::close(backing);
    ::close(control);
    // Reached with an empty problem only when all attempts were used up on devices that were busy
    // or could not be opened.
    if (m_loopFd < 0 && m_problem.empty()) {
        m_problem = "no free loop device";
    }
    return m_loopFd >= 0;
}

FaultDiskMount::~FaultDiskMount() {
    TearDown();
}

void FaultDiskMount::TearDown() {
    // The loop device is released before the unmount, since it holds the served file open inside
    // the mount.
    if (m_loopFd >= 0) {
        // Detaches now, or (autoclear) when the last other user closes it.
        ::ioctl(m_loopFd, LOOP_CLR_FD, 0);
        ::close(m_loopFd);
        m_loopFd = -1;
    }
    if (m_pid > 0) {
        // Detached from the tree at once; the program ends when the kernel lets
        // go of the file system, or at SIGTERM, whichever is first.
        ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        if (!WaitForExit(m_pid, kExitWait)) {
            ::kill(m_pid, SIGTERM);
            if (!WaitForExit(m_pid, kExitWait)) {
                ::kill(m_pid, SIGKILL);
                WaitForExit(m_pid, kExitWait);
            }
        }
        m_pid = -1;
    }
    // Removes the mount point and the log; a failure to remove is ignored.
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

// The whole text goes in one write to a truncated control file; the program's answer to that write
// decides whether the rules are taken.
bool FaultDiskMount::SetFaults(const std::string& rules) {
    const std::string control = m_mountPoint + "/control";
    const int fd = ::open(control.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        m_problem = SystemText("open " + control);
        return false;
    }
    const ssize_t n = ::write(fd, rules.data(), rules.size());
    const int error = errno;
    ::close(fd);
    // A short write is reported as EIO, since errno tells nothing then.
    if (n != static_cast<ssize_t>(rules.size())) {
        errno = n < 0 ? error : EIO;
        m_problem = SystemText("the fault disk refused the rules \"" + rules + "\"");
        return false;
    }
    return true;
}

// Reading the control file gives the counts as of that moment; each call reads it anew.
std::string FaultDiskMount::Status() const {
    return ReadText(m_mountPoint + "/control");
}

std::uint64_t FaultDiskMount::StatusNumber(const std::string& key) const {
    std::istringstream lines(Status());
    std::string line;
    while (std::getline(lines, line)) {
        // A starts-with test; the trailing space keeps a longer key that begins the same way from
        // matching. A missing key gives 0.
        if (line.rfind(key + " ", 0) == 0) {
            return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10);
        }
    }
    return 0;
}

std::uint64_t FaultDiskMount::ReadRequests() const {
    return StatusNumber("read-requests");
}

std::uint64_t FaultDiskMount::WriteRequests() const {
    return StatusNumber("write-requests");
}

FaultDiskMount::Counts FaultDiskMount::SectorCounts(std::uint64_t sector) const {
    std::istringstream lines(Status());
    std::string line;
    const std::string key = "sector " + std::to_string(sector) + " ";
    Counts counts;
    // A sector no rule names has no line, so its counts stay zero; the words are read as name and
    // value pairs in any order, and unknown names are skipped.
    while (std::getline(lines, line)) {
        if (line.rfind(key, 0) == 0) {
            std::istringstream words(line.substr(key.size()));
            std::string name;
            std::uint64_t value = 0;
            while (words >> name >> value) {
                if (name == "reads") {
                    counts.reads = value;
                } else if (name == "failed-reads") {
                    counts.failedReads = value;
                } else if (name == "writes") {
                    counts.writes = value;
                } else if (name == "failed-writes") {
                    counts.failedWrites = value;
                }
            }
        }
    }
    return counts;
}
