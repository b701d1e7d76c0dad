// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The desktop's disk service as a desktop has it, started privately for one
// test: a system bus of its own on a socket in `folder`, udev (only when none
// runs: the disk service sees block devices through udev's database), polkit
// with one rule the test gives, and UDisks2. Everything it started is stopped,
// and the rule removed, when the object goes, also when the test fails.
class DiskServiceRig {
public:
    // Why the rig cannot run on this machine (not root, a program missing), or
    // empty when it can.
    static std::string Unavailable();

    // `rule` is the body of a polkit rule: JavaScript that sees `action` and
    // `subject` and returns a polkit.Result.
    DiskServiceRig(const std::string& folder, const std::string& rule);
    ~DiskServiceRig();
    DiskServiceRig(const DiskServiceRig&) = delete;
    DiskServiceRig& operator=(const DiskServiceRig&) = delete;

    // Empty when everything runs; otherwise what failed, with the logs.
    const std::string& Problem() const { return m_problem; }
    // The address programs reach the private system bus by.
    std::string BusAddress() const { return "unix:path=" + m_socket; }
    // Has udev record the block devices added since, and waits until it has.
    void Settle() const;
    // The daemons' output so far, for a failure's message.
    std::string Logs() const;

private:
    void Start(const std::string& rule);
    // Starts `argv` with the private bus as the system bus; its output goes to
    // `log`. False when it could not be started.
    bool Spawn(const std::vector<std::string>& argv, const std::string& log);
    bool WaitForName(const std::string& name) const;

    std::string m_folder;
    std::string m_socket;
    std::string m_rulePath;
    std::vector<pid_t> m_started; // in the order started; stopped the other way
    std::vector<std::string> m_logs;
    std::string m_problem;
    // What the daemons leave in /run and that was not there before.
    bool m_removeUdevState = false;
    bool m_removeServiceState = false;
};
