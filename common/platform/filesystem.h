// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Questions about files and folders by path. Failing calls return false or an
// errno value; none of them creates anything.

// True when something exists at `path` (a file, a folder, a device).
bool PathExists(const std::string& path);
// True when `path` names a regular file (not a folder, device or pipe).
bool IsRegularFile(const std::string& path);
// True when `path` names a regular file or a block device: something that can
// be read at any offset and does not wait for a writer (as a pipe does).
bool IsFileOrBlockDevice(const std::string& path);
// True when `path` names a folder.
bool IsFolder(const std::string& path);
// True when the file at `path` exists and this user may not write to it (its
// permissions, or a read-only file system, forbid it).
bool IsReadOnlyFile(const std::string& path);
// Removes a file: 0 or the errno value (ENOENT when there was none).
int RemoveFile(const std::string& path);
// The bytes this user may still write on the file system that holds `folder`:
// 0 or the errno value.
int FreeBytesAvailable(const std::string& folder, std::uint64_t& bytes);
// `path` made absolute against the working folder (not resolved any further);
// the path unchanged when the working folder is unknown.
std::string AbsolutePath(const std::string& path);
// True when both paths name the same existing file, whatever the spelling
// (links, "./", another mount of it).
bool SameFile(const std::string& a, const std::string& b);
// The path with symbolic links and "." and ".." resolved; the path unchanged
// when it does not exist.
std::string ResolvedPath(const std::string& path);
// The name of the entry of `folder` that is spelt `name` without regard to
// ASCII case: `name` itself when it exists, else the first other spelling in
// the folder's order; empty when the folder holds none.
std::string FindInFolderIgnoringCase(const std::string& folder, const std::string& name);

} // namespace platform
