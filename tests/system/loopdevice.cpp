// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopdevice.h"

#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs the command through the shell with standard error merged into standard output, reads the
// pipe until fread returns nothing, then waits for the shell with pclose. The result is the exit
// code, or -1 when popen fails or the shell did not exit normally (for example, it was killed by a
// signal). `output`, when given, gets everything printed.
int RunCommand(const std::string& command, std::string* output) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return -1;
    }
    std::array<char, 4096> buffer;
    std::string text;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        text.append(buffer.data(), n);
    }
    int status = ::pclose(pipe);
    if (output) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// The checks run in a fixed order and the first one that fails gives the reason: root, then
// /dev/loop-control, then each tool found through `command -v`. An empty string means every check
// passed.
std::string LoopDevicesUnavailable() {
    if (::geteuid() != 0) {
        return "loop devices need root; run the system tests as root";
    }
    if (!Exists("/dev/loop-control")) {
        return "this machine has no loop devices (/dev/loop-control is missing)";
    }
    for (const char* tool : {"losetup", "partx", "mkfs.fat"}) {
        if (RunCommand(std::string("command -v ") + tool) != 0) {
            return std::string(tool) + " is not installed";
        }
    }
    return {};
}

LoopDevice::LoopDevice(const std::string& image) {
    std::string output;
    // -f takes the first free loop device, --show prints its name, and -P asks the kernel to scan
    // its partition table. The image path is put in single quotes for the shell.
    if (RunCommand("losetup -f --show -P '" + image + "'", &output) != 0) {
        m_problem = "losetup failed: " + output;
        return;
    }
    // The device's path is the line that names it; warnings may come first
    // (losetup warns about files shorter than a sector).
    const std::size_t at = output.find("/dev/");
    if (at == std::string::npos) {
        m_problem = "losetup named no device: " + output;
        return;
    }
    // When no newline follows the name, find gives npos and substr keeps the rest of the output.
    m_path = output.substr(at, output.find('\n', at) - at);
    AddPartitions();
}

void LoopDevice::AddPartitions() {
    // Partition nodes appear shortly after the scan; without MBR support in the
    // kernel they never do.
    for (int i = 0; i < 20 && !Exists(Partition(1)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    m_kernelReadsTables = Exists(Partition(1));
    if (!m_kernelReadsTables) {
        // The exit status of partx is not checked, and m_kernelReadsTables stays false either way.
        RunCommand("partx -a '" + m_path + "'");
    }
}

LoopDevice::~LoopDevice() {
    // m_path is empty when attaching failed, so there is nothing to detach.
    if (!m_path.empty()) {
        RunCommand("losetup -d '" + m_path + "'");
    }
}
