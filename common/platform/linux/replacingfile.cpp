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

ReplacingFile::~ReplacingFile() {
    Discard();
}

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
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        std::string candidate = m_path + suffix;
        // Claimed under a name nobody else has; written through m_file below.
        UniqueFd claim;
        if (int error = OpenRetrying(candidate, O_WRONLY | O_CREAT | O_EXCL, claim, 0666); error != 0) {
            if (error == EEXIST) {
                continue;
            }
            m_error = error;
            return false;
        }
        claim.Reset();
        m_tempPath = candidate;
        if (exists) {
            ::chmod(candidate.c_str(), old.st_mode & 07777);
        }
        if (!m_file.Open(candidate, File::WriteAccess, File::Disposition::OpenExisting)) {
            m_error = m_file.LastError();
            Discard();
            return false;
        }
        return true;
    }
    m_error = EEXIST;
    return false;
}

bool ReplacingFile::Commit() {
    if (m_direct) {
        if (!m_file.Close()) {
            m_error = m_file.LastError();
            return false;
        }
        return true;
    }
    if (m_tempPath.empty()) {
        m_error = EBADF;
        return false;
    }
    if (!m_file.Sync() || !m_file.Close()) {
        m_error = m_file.LastError();
        Discard();
        return false;
    }
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        m_error = errno;
        Discard();
        return false;
    }
    m_tempPath.clear();
    return true;
}

} // namespace platform
