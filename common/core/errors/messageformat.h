// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// One argument of a message. Message texts are printf formats ("%s", "%d",
// "%I64u", "%08X", "%.2f"); the arguments are captured with their types so that
// formatting never reads a value as something it is not, whatever the text says.
class MessageArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    template <typename T>
    requires std::is_integral_v<T> && std::is_signed_v<T> MessageArg(T v)
        : m_kind(Kind::Signed), m_signed(v) {}
    template <typename T>
    requires std::is_integral_v<T> && std::is_unsigned_v<T> MessageArg(T v)
        : m_kind(Kind::Unsigned), m_unsigned(v) {}
    MessageArg(double v) : m_kind(Kind::Real), m_real(v) {}
    MessageArg(const char* v) : m_kind(Kind::Text), m_text(v ? v : "") {}
    MessageArg(const std::string& v) : m_kind(Kind::Text), m_text(v) {}
    MessageArg(std::string_view v) : m_kind(Kind::Text), m_text(v) {}

    Kind kind() const { return m_kind; }
    std::int64_t asSigned() const;
    std::uint64_t asUnsigned() const;
    double asReal() const;
    std::string_view asText() const { return m_kind == Kind::Text ? m_text : std::string_view(); }

private:
    Kind m_kind;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    double m_real = 0;
    std::string_view m_text;
};

// Longest message text kept; longer results are cut at a character boundary.
inline constexpr std::size_t kMaxMessageLength = 1023;

// Fills a printf-style format with typed arguments. Understands the flags
// "-0+ #", a width, a precision, the size prefixes h, l, ll, z, I64, and the
// conversions d i u x X o c s f e g %. A conversion without an argument prints
// nothing; an argument of another kind is converted (a number for "%s" is printed
// in decimal). The result is cut to kMaxMessageLength bytes.
std::string FormatMessageText(std::string_view format, std::initializer_list<MessageArg> args);
