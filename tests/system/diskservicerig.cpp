// SPDX-License-Identifier: GPL-3.0-or-later
#include "diskservicerig.h"

#include "loopdevice.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, which Spawn copies for each daemon.
extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr const char* kPolkitDaemon = "/usr/lib/polkit-1/polkitd";
constexpr const char* kDiskServiceDaemon = "/usr/libexec/udisks2/udisksd";
constexpr const char* kUdevDaemon = "/lib/systemd/systemd-udevd";
// Polkit reads its rules from this folder; Start writes the run's rule file into it.
constexpr const char* kRulesFolder = "/etc/polkit-1/rules.d";

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The ping succeeds only when a udev daemon answers within 2 seconds.
bool UdevRuns() {
    return RunCommand("udevadm control --ping --timeout=2") == 0;
}

// The system bus's policy, on a socket of its own: the services' own policy
// files decide who may own their names and call them.
std::string BusConfiguration(const std::string& socket) {
    // By default no one may own a name or send method calls, though signals, requested replies and
    // calls to the bus itself pass. The included system.d files then grant each service its own
    // name and calls.
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <auth>EXTERNAL</auth>
  <listen>unix:path=)" +
           socket + R"(</listen>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
  </policy>
  <includedir>/usr/share/dbus-1/system.d</includedir>
</busconfig>
)";
}

} // namespace

// Returns the first missing piece as text, or an empty string when the rig can run. A missing udev
// daemon binary is fine if a udev daemon already runs, because Start spawns one only when none
// answers.
std::string DiskServiceRig::Unavailable() {
    if (std::string why = LoopDevicesUnavailable(); !why.empty()) {
        return why;
    }
    for (const char* program : {kPolkitDaemon, kDiskServiceDaemon}) {
        if (!Exists(program)) {
            return std::string(program) + " is missing (install polkitd and udisks2)";
        }
    }
    for (const char* tool : {"dbus-daemon", "dbus-send", "udevadm", "setpriv", "setsid"}) {
        if (RunCommand(std::string("command -v ") + tool) != 0) {
            return std::string(tool) + " is not installed";
        }
    }
    if (!UdevRuns() && !Exists(kUdevDaemon)) {
        return std::string("no udev daemon runs and ") + kUdevDaemon + " is missing (install udev)";
    }
    if (!std::filesystem::is_directory(kRulesFolder)) {
        return std::string(kRulesFolder) + " is missing: polkit takes its rules from there";
    }
    if (RunCommand("id nobody") != 0) {
        return "there is no user nobody to run the program as";
    }
    return {};
}

// The constructor starts everything at once; any failure is left in m_problem for the caller to
// check.
DiskServiceRig::DiskServiceRig(const std::string& folder, const std::string& rule)
    : m_folder(folder), m_socket(folder + "/system_bus_socket") {
    Start(rule);
}

// Each step depends on the one before: bus, udev, rule file, polkitd, then udisksd. An early
// return keeps the processes already started in m_started, and the destructor stops them.
void DiskServiceRig::Start(const std::string& rule) {
    // The destructor removes these folders only if this run created them.
    m_removeUdevState = !Exists("/run/udev");
    m_removeServiceState = !Exists("/run/udisks2");
    { std::ofstream(m_folder + "/bus.conf") << BusConfiguration(m_socket); }
    if (!Spawn({"dbus-daemon", "--nofork", "--config-file=" + m_folder + "/bus.conf"}, "dbus-daemon")) {
        return;
    }
    // Waits up to 100 × 50 ms = 5 s for dbus-daemon to create its socket.
    for (int i = 0; i < 100 && !Exists(m_socket); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    if (!Exists(m_socket)) {
        m_problem = "the private system bus did not come up";
        return;
    }
    if (!UdevRuns()) {
        if (!Spawn({kUdevDaemon}, "systemd-udevd")) {
            return;
        }
        // If udev still does not answer after 5 s, Start carries on without setting a problem.
        for (int i = 0; i < 100 && !UdevRuns(); ++i) {
            std::this_thread::sleep_for(50ms);
        }
    }
    // Replays add events for block devices, so udev's database describes the loop devices before
    // polkitd and udisksd start.
    Settle();

    // A name of this run's own, so that nothing else's rule is touched; polkit
    // reads the folder at its start.
    m_rulePath = std::string(kRulesFolder) + "/10-dravelon-test-" + std::to_string(::getpid()) + ".rules";
    {
        // The rule text becomes the body of a polkit.addRule function, so it can use `action` and
        // `subject` and return a polkit.Result.
        std::ofstream file(m_rulePath);
        file << "polkit.addRule(function(action, subject) {\n" << rule << "\n});\n";
        if (!file) {
            m_problem = "cannot write the polkit rule " + m_rulePath;
            return;
        }
    }
    ::chmod(m_rulePath.c_str(), 0644);
    // A failed Spawn has already set m_problem; only a name that never appears on the bus needs
    // the message below.
    if (!Spawn({kPolkitDaemon, "--no-debug"}, "polkitd") || !WaitForName("org.freedesktop.PolicyKit1")) {
        if (m_problem.empty()) {
            m_problem = "polkitd did not take its name on the bus";
        }
        return;
    }
    if (!Spawn({kDiskServiceDaemon}, "udisksd") || !WaitForName("org.freedesktop.UDisks2")) {
        if (m_problem.empty()) {
            m_problem = "udisksd did not take its name on the bus";
        }
    }
}

// Stops the processes in reverse start order, the bus last. Each gets SIGTERM and up to 5 s to
// end, then SIGKILL and a blocking wait, so none is left unreaped.
DiskServiceRig::~DiskServiceRig() {
    for (auto pid = m_started.rbegin(); pid != m_started.rend(); ++pid) {
        ::kill(*pid, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = ::waitpid(*pid, &status, WNOHANG) == *pid;
            if (!ended) {
                std::this_thread::sleep_for(50ms);
            }
        }
        if (!ended) {
            ::kill(*pid, SIGKILL);
            ::waitpid(*pid, &status, 0);
        }
    }
    // m_rulePath stays empty if Start returned before writing the rule.
    if (!m_rulePath.empty()) {
        ::unlink(m_rulePath.c_str());
    }
    // Removal errors are ignored.
    std::error_code ignored;
    // The udev database this run made would tell the next programs that udev
    // runs; the disk service's state only describes its own mounts.
    if (m_removeUdevState) {
        std::filesystem::remove_all("/run/udev", ignored);
    }
    if (m_removeServiceState) {
        std::filesystem::remove_all("/run/udisks2", ignored);
    }
}

// The exit codes are ignored; settle waits at most 30 s for the triggered events.
void DiskServiceRig::Settle() const {
    RunCommand("udevadm trigger --subsystem-match=block --action=add");
    RunCommand("udevadm settle --timeout=30");
}

// Each daemon writes stdout and stderr to its own log file in the folder and reads stdin from
// /dev/null. It gets the test's environment with the system bus address replaced by the private
// bus.
bool DiskServiceRig::Spawn(const std::vector<std::string>& argv, const std::string& log) {
    const std::string logPath = m_folder + "/" + log + ".log";
    m_logs.push_back(logPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_APPEND adds to a log of the same name instead of replacing it.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        // An rfind at position 0 is a prefix test: any existing system bus address is dropped.
        if (std::string(*entry).rfind("DBUS_SYSTEM_BUS_ADDRESS=", 0) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + BusAddress());
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // The exec interface takes non-const char*; the strings in argv outlive the call.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> env;
    // env points into `environment`, which must stay alive until posix_spawnp returns.
    for (std::string& entry : environment) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH, so bare names like dbus-daemon work. It returns an error number
    // instead of setting errno, which is why strerror takes `error`.
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        m_problem = "cannot start " + argv[0] + ": " + std::strerror(error);
        return false;
    }
    // Keeping the pid lets the destructor stop and reap the process.
    m_started.push_back(pid);
    return true;
}

// Asks the bus whether the name has an owner, up to 300 times at 100 ms, so for about 30 s.
bool DiskServiceRig::WaitForName(const std::string& name) const {
    const std::string ask = "dbus-send --bus=" + BusAddress() +
                            " --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                            "org.freedesktop.DBus.NameHasOwner string:" +
                            name;
    for (int i = 0; i < 300; ++i) {
        std::string output;
        if (RunCommand(ask, &output) == 0 && output.find("boolean true") != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Concatenates every daemon log, each under a "--- path" line, for failure messages.
std::string DiskServiceRig::Logs() const {
    std::ostringstream text;
    for (const std::string& log : m_logs) {
        std::ifstream file(log);
        text << "--- " << log << "\n" << file.rdbuf() << "\n";
    }
    return text.str();
}
