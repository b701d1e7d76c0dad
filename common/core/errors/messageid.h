// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messagelist.h"

#include <cstdint>

// Symbolic names of the messages the shared code reports, in the order of their
// list. Each program's string table maps these names to its own message number.
// Messages that only one program's user interface shows are addressed by number.
enum class Msg : std::uint16_t {
    // clang-format off
    None = 0,
#define DRAVELON_MESSAGE_ID(name, text) name,
    DRAVELON_SHARED_MESSAGES(DRAVELON_MESSAGE_ID)
#undef DRAVELON_MESSAGE_ID
    Count
    // clang-format on
};
