// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/replacingfile.h"

#include "platform/uniquefd.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// The new file is named path plus ".XXXXXXXX.tmp" with random hex, so it lies in the same folder
// and a later rename onto `path` stays within one file system. At most 16 names are tried, and
// then EEXIST is returned.
int CreateFileBeside(const std::string& path, unsigned access, unsigned mode, File& file,
                     std::string& newPath) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        const std::string candidate = path + suffix;
        // Claimed under a name nobody else has; opened through `file` below.
        UniqueFd claim;
        // O_EXCL fails with EEXIST when the name is already taken, so an existing file is never
        // reused; the next name is tried instead.
        if (int error = OpenRetrying(candidate, O_WRONLY | O_CREAT | O_EXCL, claim, mode); error != 0) {
            if (error == EEXIST) {
                continue;
            }
            return error;
        }
        // The claim is closed before reopening through `file`, which opens with OpenExisting.
        claim.Reset();
        // The new file takes the old one's permission bits, so the replacement keeps them.
        // Otherwise `mode`, reduced by the umask, applies.
        if (exists) {
            ::chmod(candidate.c_str(), old.st_mode & 07777);
        }
        if (!file.Open(candidate, access, File::Disposition::OpenExisting)) {
            const int error = file.LastError();
            ::unlink(candidate.c_str());
            return error;
        }
        newPath = candidate;
        return 0;
    }
    return EEXIST;
}

int PutInPlace(File& file, const std::string& newPath, const std::string& path) {
    int error = 0;
    // The content is synced before the rename, so `path` does not come to name data that has not
    // yet been written out.
    if (!file.Sync()) {
        error = file.LastError();
    }
    if (!file.Close() && error == 0) {
        error = file.LastError();
    }
    // The rename swaps `path` in one step and is only tried when sync and close both succeeded.
    if (error == 0 && ::rename(newPath.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // On any failure the temporary file is removed and `path` keeps its old content.
    if (error != 0) {
        ::unlink(newPath.c_str());
    }
    return error;
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

// After a Commit m_tempPath is empty, so Discard then only closes.
void ReplacingFile::Discard() {
    m_file.Close();
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

bool ReplacingFile::Open(const std::string& path) {
    Discard();
    m_error = 0;
    m_direct = false;
    // A link is followed, so the file it names gets the new content and the link
    // stays a link.
    char resolved[PATH_MAX];
    // When realpath fails, for example because the file does not exist yet, the path is used as
    // given.
    m_path = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    struct stat old {};
    bool exists = ::stat(m_path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        // Devices and pipes cannot be replaced by renaming; write to them as they are.
        m_direct = true;
        if (!m_file.Open(m_path, File::WriteAccess, File::Disposition::CreateAlways)) {
            m_error = m_file.LastError();
            return false;
        }
        return true;
    }
    // For a new file 0666 is reduced by the umask; an existing file's bits are copied in
    // CreateFileBeside.
    if (int error = CreateFileBeside(m_path, File::WriteAccess, 0666, m_file, m_tempPath); error != 0) {
        m_error = error;
        return false;
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (m_direct) {
        if (!m_file.Close()) {
            m_error = m_file.LastError();
            return false;
        }
        return true;
    }
    // A Commit without a successful Open, or a second Commit, finds no temporary path and fails
    // with EBADF.
    if (m_tempPath.empty()) {
        m_error = EBADF;
        return false;
    }
    m_error = PutInPlace(m_file, m_tempPath, m_path);
    // Cleared even on failure, because PutInPlace has removed the file by then.
    m_tempPath.clear();
    return m_error == 0;
}

} // namespace platform
