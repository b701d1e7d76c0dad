// SPDX-License-Identifier: GPL-3.0-or-later
// A disk with faults for the system tests: a FUSE file system that serves one
// backing file as one file of its mount point, and answers the reads and
// writes of chosen sectors as a failing disk would (FaultPlan). A loop device
// attached to the served file is then a kernel block device with bad sectors.
//
//   faultdisk [--name NAME] BACKING MOUNTPOINT
//
// The mount point holds NAME (default "disk") and "control". Writing rules to
// "control" replaces the faults (FaultPlan's text; a rule it does not
// understand makes the write fail with EINVAL); reading it gives the counts.
// The program stays in the foreground and ends when the file system is
// unmounted or when it gets SIGTERM.
//
// Every file is opened with direct_io: each read and write of the served file
// reaches this program, and nothing of it is kept in the kernel's page cache
// (which would fail a whole 4 KiB page for one bad sector, and answer repeated
// reads without asking).
#define FUSE_USE_VERSION 31

#include "faultplan.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fuse.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kControlName = "control";
// The control file's size as shown to the kernel: the status text is shorter,
// and reading it ends where the text ends.
constexpr off_t kControlSize = 1 << 20;

struct Disk {
    int backing = -1;
    std::string name;
    std::mutex mutex; // guards plan and size
    FaultPlan plan;
    off_t size = 0;
};

Disk g_disk;

off_t Size() {
    std::lock_guard lock(g_disk.mutex);
    return g_disk.size;
}

enum class Node { None, Root, Disk, Control };

Node NodeOf(const char* path) {
    if (std::strcmp(path, "/") == 0) {
        return Node::Root;
    }
    if (path[0] == '/' && g_disk.name == path + 1) {
        return Node::Disk;
    }
    if (path[0] == '/' && std::strcmp(path + 1, kControlName) == 0) {
        return Node::Control;
    }
    return Node::None;
}

void Wait(unsigned milliseconds) {
    if (milliseconds != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

int ReadBacking(char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(g_disk.backing, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -errno;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<int>(done);
}

int WriteBacking(const char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(g_disk.backing, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? -errno : -ENOSPC;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void* Init(fuse_conn_info*, fuse_config* config) {
    config->direct_io = 1;
    config->kernel_cache = 0;
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    st->st_uid = ::getuid();
    st->st_gid = ::getgid();
    st->st_nlink = 1;
    switch (NodeOf(path)) {
    case Node::Root:
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    case Node::Disk:
        st->st_mode = S_IFREG | 0644;
        st->st_size = Size();
        return 0;
    case Node::Control:
        st->st_mode = S_IFREG | 0600;
        st->st_size = kControlSize;
        return 0;
    case Node::None:
        break;
    }
    return -ENOENT;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    if (NodeOf(path) != Node::Root) {
        return -ENOTDIR;
    }
    for (const char* name : {".", "..", g_disk.name.c_str(), kControlName}) {
        fill(buffer, name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    return 0;
}

int Open(const char* path, fuse_file_info* info) {
    const Node node = NodeOf(path);
    if (node != Node::Disk && node != Node::Control) {
        return -ENOENT;
    }
    info->direct_io = 1;
    info->keep_cache = 0;
    return 0;
}

int Truncate(const char* path, off_t size, fuse_file_info*) {
    switch (NodeOf(path)) {
    case Node::Control:
        return 0; // opened for writing anew: the next write replaces the rules
    case Node::Disk: {
        // A served image file is rewritten in place by some operations; a loop
        // device never changes the size of its file.
        std::lock_guard lock(g_disk.mutex);
        if (::ftruncate(g_disk.backing, size) != 0) {
            return -errno;
        }
        g_disk.size = size;
        return 0;
    }
    default:
        return -ENOENT;
    }
}

int ReadControl(char* buffer, std::size_t size, off_t offset) {
    std::string status;
    {
        std::lock_guard lock(g_disk.mutex);
        status = g_disk.plan.Status();
    }
    if (offset >= static_cast<off_t>(status.size())) {
        return 0;
    }
    const std::size_t n = std::min(size, status.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, status.data() + offset, n);
    return static_cast<int>(n);
}

int WriteControl(const char* buffer, std::size_t size, off_t offset) {
    // The whole text comes in one request: the rules are short.
    if (offset != 0) {
        return -EINVAL;
    }
    std::string problem;
    std::lock_guard lock(g_disk.mutex);
    if (!g_disk.plan.Parse(std::string(buffer, size), problem)) {
        std::fprintf(stderr, "faultdisk: rule not understood: %s\n", problem.c_str());
        return -EINVAL;
    }
    return static_cast<int>(size);
}

int Read(const char* path, char* buffer, std::size_t size, off_t offset, fuse_file_info*) {
    const Node node = NodeOf(path);
    if (node == Node::Control) {
        return ReadControl(buffer, size, offset);
    }
    if (node != Node::Disk) {
        return -ENOENT;
    }
    unsigned delay;
    bool fails;
    {
        std::lock_guard lock(g_disk.mutex);
        if (offset >= g_disk.size) {
            return 0;
        }
        size = std::min<std::size_t>(size, static_cast<std::size_t>(g_disk.size - offset));
        delay = g_disk.plan.ReadDelayMs();
        fails = g_disk.plan.ReadFails(static_cast<std::uint64_t>(offset), size);
    }
    Wait(delay);
    return fails ? -EIO : ReadBacking(buffer, size, offset);
}

// A write that ended at `end` has made the file at least that long; its result.
int Grown(off_t end, std::size_t size) {
    std::lock_guard lock(g_disk.mutex);
    g_disk.size = std::max(g_disk.size, end);
    return static_cast<int>(size);
}

int Write(const char* path, const char* buffer, std::size_t size, off_t offset, fuse_file_info*) {
    const Node node = NodeOf(path);
    if (node == Node::Control) {
        return WriteControl(buffer, size, offset);
    }
    if (node != Node::Disk) {
        return -ENOENT;
    }
    unsigned delay;
    bool fails;
    std::vector<FaultPlan::WriteAction> actions;
    {
        std::lock_guard lock(g_disk.mutex);
        delay = g_disk.plan.WriteDelayMs();
        fails = g_disk.plan.WriteFails(static_cast<std::uint64_t>(offset), size, actions);
    }
    Wait(delay);
    if (fails) {
        return -EIO;
    }
    // Sector by sector where a sector is dropped or changed; otherwise at once.
    std::vector<char> changed(buffer, buffer + size);
    const off_t sector = static_cast<off_t>(FaultPlan::kSectorSize);
    const off_t firstSector = offset / sector;
    bool plain = true;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const off_t start = std::max<off_t>((firstSector + static_cast<off_t>(i)) * sector, offset) - offset;
        if (actions[i] == FaultPlan::WriteAction::Change) {
            changed[static_cast<std::size_t>(start)] =
                static_cast<char>(~changed[static_cast<std::size_t>(start)]);
        }
        plain = plain && actions[i] != FaultPlan::WriteAction::Drop;
    }
    if (plain) {
        if (int rc = WriteBacking(changed.data(), size, offset); rc < 0) {
            return rc;
        }
        return Grown(offset + static_cast<off_t>(size), size);
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const off_t from = std::max<off_t>((firstSector + static_cast<off_t>(i)) * sector, offset);
        const off_t to = std::min<off_t>((firstSector + static_cast<off_t>(i) + 1) * sector,
                                         offset + static_cast<off_t>(size));
        if (actions[i] == FaultPlan::WriteAction::Drop) {
            continue;
        }
        if (int rc =
                WriteBacking(changed.data() + (from - offset), static_cast<std::size_t>(to - from), from);
            rc < 0) {
            return rc;
        }
    }
    return Grown(offset + static_cast<off_t>(size), size);
}

int Fsync(const char* path, int dataOnly, fuse_file_info*) {
    if (NodeOf(path) != Node::Disk) {
        return 0;
    }
    const int rc = dataOnly ? ::fdatasync(g_disk.backing) : ::fsync(g_disk.backing);
    return rc == 0 ? 0 : -errno;
}

int Usage() {
    std::fprintf(stderr, "usage: faultdisk [--name NAME] BACKING MOUNTPOINT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    g_disk.name = "disk";
    if (arguments.size() == 4 && arguments[0] == "--name") {
        g_disk.name = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 2 || g_disk.name.empty() || g_disk.name.find('/') != std::string::npos ||
        g_disk.name == kControlName) {
        return Usage();
    }
    // A test that dies leaves no file system behind that nobody serves.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    g_disk.backing = ::open(arguments[0].c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (g_disk.backing < 0 || ::fstat(g_disk.backing, &st) != 0) {
        std::perror(arguments[0].c_str());
        return 1;
    }
    g_disk.size = st.st_size;

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.truncate = Truncate;
    operations.read = Read;
    operations.write = Write;
    operations.fsync = Fsync;

    // Foreground, several threads (a control request must not wait behind a
    // delayed read), and a name that shows what it is in the mount table.
    std::vector<std::string> fuseArguments = {
        argv[0], "-f", "-o", "fsname=faultdisk,subtype=faultdisk,max_threads=16", arguments[1]};
    std::vector<char*> fuseArgv;
    for (std::string& argument : fuseArguments) {
        fuseArgv.push_back(argument.data());
    }
    fuseArgv.push_back(nullptr);
    const int rc = fuse_main(static_cast<int>(fuseArguments.size()), fuseArgv.data(), &operations, nullptr);
    ::close(g_disk.backing);
    return rc;
}
