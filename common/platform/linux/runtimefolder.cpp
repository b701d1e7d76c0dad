// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtimefolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    // Only an absolute path naming an existing folder is accepted; a relative or unset variable is
    // ignored.
    return path != nullptr && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder in the shared temporary folder is only ours when nobody else can
// have prepared it: a real folder (no link), owned by us, closed to others.
int CheckPrivateFolder(const std::string& path) {
    struct stat st {};
    // lstat does not follow a link, so a link placed at the name is not a folder and gives EPERM.
    if (::lstat(path.c_str(), &st) != 0) {
        return errno;
    }
    // 077 covers the group and other bits, so a folder with mode 0755 gives EPERM.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return EPERM;
    }
    return 0;
}

} // namespace

int RuntimeFolder(std::string& folder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsFolder(runtime)) {
        folder = runtime;
        return 0;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = IsFolder(tmp) ? tmp : "/tmp";
    // Trailing slashes are removed, so "/tmp/" puts the folder directly under "/tmp"; "/" itself
    // stays.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    const std::string path = base + "/dravelon-runtime-" + std::to_string(::geteuid());
    // An existing folder is accepted here and checked below, since anyone could have made it.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return errno;
    }
    if (const int error = CheckPrivateFolder(path); error != 0) {
        return error;
    }
    folder = path;
    return 0;
}

int RuntimeLockFile::Lock(const std::string& name, Mode mode) {
    Unlock();
    std::string folder;
    if (const int error = RuntimeFolder(folder); error != 0) {
        return error;
    }
    File file;
    if (!file.Open(folder + "/" + name, File::ReadAccess | File::WriteAccess, File::Disposition::OpenAlways,
                   0600)) {
        return file.LastError();
    }
    // Shared locks can be held together; an exclusive lock waits until every other lock is
    // released.
    const int operation = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
    int rc = 0;
    // flock blocks until the lock is granted and is retried when a signal interrupts it.
    do {
        rc = ::flock(file.Descriptor(), operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        return errno;
    }
    // The lock stays held for as long as m_file keeps the descriptor open.
    m_file = std::move(file);
    return 0;
}

void RuntimeLockFile::Unlock() {
    // Closing the descriptor releases the lock.
    m_file.Close();
}

} // namespace platform
