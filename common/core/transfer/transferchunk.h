// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/util/bytevector.h"

#include <cstddef>
#include <cstdint>

// One block on its way through a transfer: up to one block of data and its
// stored form in a compressed file: what a middle stage's compression made of
// the data, or what a source read for a middle stage to decode.
struct TransferChunk {
    std::uint8_t* data = nullptr; // `capacity` bytes, aligned for direct I/O
    std::size_t capacity = 0;
    std::size_t length = 0;     // bytes of data held
    std::uint64_t offset = 0;   // where the data stand in the transfer, in bytes from its start
    std::uint64_t sequence = 0; // the block's place in the transfer, from 0
    ByteVector encoded;         // the block's stored form (may be empty)
    int status = 0;             // a stage's word on the block for a later stage (0 unless set)
    std::uint32_t crc = 0;      // the CRC-32 of the data, where a middle stage took it
};
