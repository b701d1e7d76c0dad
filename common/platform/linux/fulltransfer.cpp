// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/fulltransfer.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace platform {

namespace {

// Repeats `step` (one system call moving up to `count` bytes from `done` on)
// until everything moved, a call moves nothing, or a call fails with anything
// but EINTR.
template <typename Step>
TransferResult Repeat(std::size_t size, Step step) {
    TransferResult result;
    while (result.done < size) {
        const ssize_t n = step(result.done, size - result.done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        result.done += static_cast<std::size_t>(n);
    }
    return result;
}

// Whether every byte from `offset` to `offset + size` has an off_t position.
bool Addressable(std::uint64_t offset, std::size_t size) {
    constexpr auto kLimit = static_cast<std::uint64_t>(INT64_MAX);
    return size == 0 || (offset <= kLimit && size <= kLimit - offset);
}

} // namespace

TransferResult ReadFully(int fd, void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    return Repeat(size, [&](std::size_t done, std::size_t count) { return ::read(fd, out + done, count); });
}

TransferResult WriteFully(int fd, const void* buffer, std::size_t size) {
    const auto* in = static_cast<const unsigned char*>(buffer);
    return Repeat(size, [&](std::size_t done, std::size_t count) { return ::write(fd, in + done, count); });
}

TransferResult ReadFullyAt(int fd, std::uint64_t offset, void* buffer, std::size_t size) {
    if (!Addressable(offset, size)) {
        return {0, EINVAL};
    }
    auto* out = static_cast<unsigned char*>(buffer);
    return Repeat(size, [&](std::size_t done, std::size_t count) {
        return ::pread(fd, out + done, count, static_cast<off_t>(offset + done));
    });
}

TransferResult WriteFullyAt(int fd, std::uint64_t offset, const void* buffer, std::size_t size) {
    if (!Addressable(offset, size)) {
        return {0, EINVAL};
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    return Repeat(size, [&](std::size_t done, std::size_t count) {
        return ::pwrite(fd, in + done, count, static_cast<off_t>(offset + done));
    });
}

} // namespace platform
