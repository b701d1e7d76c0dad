// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filesystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

bool PathExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links here and in the three checks below, so a dangling link counts as
    // nothing there.
    return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFileOrBlockDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadOnlyFile(const std::string& path) {
    if (!PathExists(path)) {
        return false;
    }
    // access checks with the real user ID, not the effective one.
    if (::access(path.c_str(), W_OK) == 0) {
        return false;
    }
    // Only permission or read-only file system errors mean read-only. Any other failure, such as
    // the file vanishing after the check above, gives false.
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

int RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int FreeBytesAvailable(const std::string& folder, std::uint64_t& bytes) {
    bytes = 0;
    struct statvfs st {};
    int rc;
    do {
        rc = ::statvfs(folder.c_str(), &st);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        return errno;
    }
    // f_bavail counts the blocks free to unprivileged users, in units of f_frsize. For example,
    // 1000 blocks of 4096 bytes give 4,096,000 bytes.
    bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return 0;
}

std::string AbsolutePath(const std::string& path) {
    // An empty path is returned as it is, not replaced by the working folder.
    if (path.empty() || path.front() == '/') {
        return path;
    }
    // glibc's getcwd with a null buffer allocates one of the right size, which free releases.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd) {
        return path;
    }
    std::string base = cwd.get();
    // The slash check avoids a doubled slash when the working folder is "/": "/" and "a" give
    // "/a".
    return base + (base.back() == '/' ? "" : "/") + path;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Device and inode together identify a file. Both stats follow links, so a link and its target
    // match.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string ResolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    // realpath also fails for reasons other than a missing path, such as a folder that may not be
    // searched; the path then comes back unchanged.
    return resolved ? std::string(resolved.get()) : path;
}

std::string FindInFolderIgnoringCase(const std::string& folder, const std::string& name) {
    // A trailing slash is added so that "docs" and "a.txt" join as "docs/a.txt". An empty folder
    // stands for the working folder.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (PathExists(base + name)) {
        return name;
    }
    struct DirCloser {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) {
        return {};
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        // Entries come in the file system's own order, and the first case-insensitive match wins.
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            return entry->d_name;
        }
    }
    return {};
}

} // namespace platform
