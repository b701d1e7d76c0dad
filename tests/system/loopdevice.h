// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Runs a shell command; returns its exit status and, in `output`, what it printed.
int RunCommand(const std::string& command, std::string* output = nullptr);

// A loop device attached to an image file for one test, with its partitions
// scanned, and detached again when the object goes (also when the test fails).
class LoopDevice {
public:
    // Attaches `image`; Path() is empty and Problem() says why when that fails.
    explicit LoopDevice(const std::string& image);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    const std::string& Path() const { return m_path; }    // /dev/loopN
    std::string Name() const { return m_path.substr(5); } // loopN
    std::string Partition(int n) const { return m_path + "p" + std::to_string(n); }
    const std::string& Problem() const { return m_problem; }
    // True when the kernel read the partition table itself; kernels without
    // MBR support get the partitions added explicitly.
    bool KernelReadsTables() const { return m_kernelReadsTables; }
    // Adds the partitions of the current table when the kernel does not.
    void AddPartitions();

private:
    std::string m_path;
    std::string m_problem;
    bool m_kernelReadsTables = false;
};

// Why system tests cannot run here, or empty when they can.
std::string LoopDevicesUnavailable();
