// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messageformat.h"
#include "core/errors/messageid.h"

#include <cstdint>
#include <string>
#include <string_view>

// The error record every object that talks to the system carries: the system
// error code of the last failure (0 when the program detected it itself) and the
// composed text to show the user. Every failure overwrites it.
class CErrorInfo {
public:
    std::uint32_t Code = 0;
    std::string Text;

    // Composes the text from the running program's message `id` filled with the
    // arguments; with a non-zero code the system's text for it and the code follow.
    template <typename... Args>
    void SetError(std::uint32_t code, Msg id, const Args&... args) {
        Store(code, MessageFormat(id), {MessageArg(args)...});
    }
    // The same with a message addressed by its number in the running program.
    template <typename... Args>
    void SetErrorNumber(std::uint32_t code, int number, const Args&... args) {
        Store(code, MessageFormat(number), {MessageArg(args)...});
    }
    // The same with the format given directly.
    template <typename... Args>
    void SetErrorFormat(std::uint32_t code, std::string_view format, const Args&... args) {
        Store(code, format, {MessageArg(args)...});
    }

    bool operator==(const CErrorInfo&) const = default;

private:
    static std::string_view MessageFormat(Msg id);
    static std::string_view MessageFormat(int number);
    void Store(std::uint32_t code, std::string_view format, std::initializer_list<MessageArg> args);
};

// The text shown for a composed failure: the message alone for code 0, else the
// message, an empty line, the system's text and the code in hexadecimal.
std::string ComposeErrorText(std::uint32_t code, const std::string& message);
