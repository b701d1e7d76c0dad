// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/file.h"

#include <string>

namespace platform {

// A new file that takes the place of `path` only once it is complete. Create
// makes it empty in the same folder (so that the rename stays on one file
// system) under a name no other file has, with the permissions of the file at
// `path` when there is one, else `mode` (less the umask), and opens it with
// `access`. Returns 0 or the errno value.
int CreateFileBeside(const std::string& path, unsigned access, unsigned mode, File& file,
                     std::string& newPath);
// Flushes `file` to disk, closes it and renames `newPath` over `path`: 0 or the
// errno value. On failure `newPath` is removed and the file at `path` is as it was.
int PutInPlace(File& file, const std::string& newPath, const std::string& path);

// Replaces a file's whole content without ever leaving it half written: the new
// content goes to a fresh file next to it, which takes the old file's name only
// once it is complete and on disk. Until Commit succeeds the old file is untouched;
// an uncommitted new file is removed.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the new file next to `path` (same folder, so the rename stays on one
    // file system), with the old file's permissions when it exists. A path that
    // names a device or a pipe is written directly.
    bool Open(const std::string& path);
    bool Write(const void* data, std::size_t size) { return m_file.Write(data, size); }
    // Flushes, closes and renames the new file over the old one.
    bool Commit();
    int LastError() const { return m_error ? m_error : m_file.LastError(); }

private:
    void Discard();
    File m_file;
    std::string m_path;
    std::string m_tempPath;
    int m_error = 0;
    bool m_direct = false;
};

} // namespace platform
