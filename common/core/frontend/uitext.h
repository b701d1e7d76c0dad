// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messageformat.h"
#include "core/errors/messageid.h"
#include "core/errors/stringtable.h"

#include <string>

// The running program's text of a message, filled with its arguments.
template <typename... Args>
std::string UiText(Msg id, const Args&... args) {
    return FormatMessageText(CStringTable::Current().Text(id), {MessageArg(args)...});
}

// The same for a message that only one program has, addressed by its number.
template <typename... Args>
std::string UiTextNumber(int number, const Args&... args) {
    return FormatMessageText(CStringTable::Current().Text(number), {MessageArg(args)...});
}
