// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// A disk with faults for one test: the fault disk program (a FUSE file system)
// serves a backing file in a private mount point, and a loop device is
// attached to the served file, so that the kernel's block layer meets the
// faults as it would meet a failing disk. Everything is torn down again when
// the object goes, also when the test fails: the loop device is attached with
// autoclear and held open by this object, so it goes even when the test
// process dies; the program follows its parent.
//
// The faults are set at any time with SetFaults (the rules of the fault disk
// program: "read-error 100,2047-2048", "write-drop 30", "read-delay 50", ...).
class FaultDiskMount {
public:
    struct Options {
        // The name the backing file is served under (its extension tells the
        // program under test what kind of image file it is).
        std::string name = "disk";
        // Whether to attach a loop device to the served file.
        bool attachLoop = true;
    };

    // Serves `backing` (changed in place by writes). Problem() says why when
    // something failed.
    explicit FaultDiskMount(const std::string& backing);
    FaultDiskMount(const std::string& backing, const Options& options);
    ~FaultDiskMount();
    FaultDiskMount(const FaultDiskMount&) = delete;
    FaultDiskMount& operator=(const FaultDiskMount&) = delete;

    // Empty when the disk is ready.
    const std::string& Problem() const { return m_problem; }
    // The served file: mount point and name.
    const std::string& ServedFile() const { return m_served; }
    // The loop device (/dev/loopN), empty without one.
    const std::string& Device() const { return m_device; }

    // Replaces the faults and clears the counts; false, with Problem() set,
    // when the program does not take the rules.
    bool SetFaults(const std::string& rules);

    struct Counts {
        std::uint64_t reads = 0;
        std::uint64_t failedReads = 0;
        std::uint64_t writes = 0;
        std::uint64_t failedWrites = 0;
    };
    // The requests that touched `sector`, a sector some rule names.
    Counts SectorCounts(std::uint64_t sector) const;
    // All requests since the rules were set.
    std::uint64_t ReadRequests() const;
    std::uint64_t WriteRequests() const;

private:
    std::string Status() const;
    std::uint64_t StatusNumber(const std::string& key) const;
    bool Mount(const std::string& backing, const Options& options);
    bool AttachLoop();
    void TearDown();

    std::string m_folder; // holds the mount point and the program's log
    std::string m_mountPoint;
    std::string m_served;
    std::string m_device;
    std::string m_problem;
    pid_t m_pid = -1;
    int m_loopFd = -1;
};

// Why fault disks cannot be used here, or empty when they can. A machine with
// FUSE and loop devices whose fault disk then fails to come up fails the test.
std::string FaultDisksUnavailable();
