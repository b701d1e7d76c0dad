// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// What a full transfer moved. It stops when every byte has moved, at the end of
// the file (a read that finds nothing more, a write that takes nothing more:
// `done` short of the size, `error` 0), or at a failure (`error` is its errno
// value, `done` what moved before it). A signal that breaks the wait does not
// stop it.
struct TransferResult {
    std::size_t done = 0;
    int error = 0;

    bool Complete(std::size_t size) const { return error == 0 && done == size; }
};

// Transfers at the descriptor's file position, which moves on by `done`.
TransferResult ReadFully(int fd, void* buffer, std::size_t size);
TransferResult WriteFully(int fd, const void* buffer, std::size_t size);
// Transfers at `offset`, leaving the file position alone. An offset the system
// cannot address fails with EINVAL before anything moves.
TransferResult ReadFullyAt(int fd, std::uint64_t offset, void* buffer, std::size_t size);
TransferResult WriteFullyAt(int fd, std::uint64_t offset, const void* buffer, std::size_t size);

} // namespace platform
