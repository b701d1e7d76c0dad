// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/uniquefd.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An open file with one owner. Every call retries on EINTR and handles short
// transfers; a failing call returns false (or -1) and leaves the errno value in
// LastError().
class File {
public:
    enum Access : unsigned {
        ReadAccess = 1,
        WriteAccess = 2,
    };
    enum class Disposition {
        OpenExisting, // fail when the file does not exist
        CreateAlways, // create, or replace and empty an existing file
        OpenAlways,   // open, or create when missing
    };

    File() = default;
    File(File&& other) noexcept = default;
    File& operator=(File&& other) noexcept = default;

    // Opens path. New files get mode 0666 less the umask (or `mode`).
    bool Open(const std::string& path, unsigned access, Disposition disposition, unsigned mode = 0666);
    // Closes the file; false when the system reports a failure (the descriptor is gone anyway).
    bool Close();
    bool IsOpen() const { return m_fd.Valid(); }
    int Descriptor() const { return m_fd.Get(); }

    // Reads up to `size` bytes at the current position; fewer only at the end of
    // the file. Returns the count, or -1.
    std::int64_t Read(void* buffer, std::size_t size);
    // Writes all `size` bytes at the current position.
    bool Write(const void* buffer, std::size_t size);
    // Positioned transfers that leave the current position alone.
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size);
    bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t size);

    bool Seek(std::uint64_t offset);
    bool SeekToEnd();
    // The current position, or -1.
    std::int64_t Position();
    // The file's size, or -1.
    std::int64_t Size();
    bool Truncate(std::uint64_t size);
    bool Sync();
    // Tells the kernel the file will be read from start to end.
    void AdviseSequential();

    int LastError() const { return m_error; }

private:
    bool Fail();
    bool Fail(int error);
    UniqueFd m_fd;
    int m_error = 0;
};

} // namespace platform
