// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/messageformat.h"

#include <cstdio>
#include <vector>

// Text arguments give 0 from all three numeric views, so a number conversion fed text prints 0.
std::int64_t MessageArg::asSigned() const {
    switch (m_kind) {
    case Kind::Signed:
        return m_signed;
    case Kind::Unsigned:
        return static_cast<std::int64_t>(m_unsigned);
    case Kind::Real:
        return static_cast<std::int64_t>(m_real);
    case Kind::Text:
        break;
    }
    return 0;
}

std::uint64_t MessageArg::asUnsigned() const {
    switch (m_kind) {
    case Kind::Signed:
        return static_cast<std::uint64_t>(m_signed);
    case Kind::Unsigned:
        return m_unsigned;
    case Kind::Real:
        // A negative real becomes 0 instead of being converted straight to an unsigned type.
        return m_real < 0 ? 0 : static_cast<std::uint64_t>(m_real);
    case Kind::Text:
        break;
    }
    return 0;
}

double MessageArg::asReal() const {
    switch (m_kind) {
    case Kind::Signed:
        return static_cast<double>(m_signed);
    case Kind::Unsigned:
        return static_cast<double>(m_unsigned);
    case Kind::Real:
        return m_real;
    case Kind::Text:
        break;
    }
    return 0;
}

namespace {

// One conversion specification, rebuilt as a plain C format for snprintf with the
// argument converted to exactly the type that format expects.
struct Spec {
    std::string flags;
    std::string width;
    std::string precision; // including the '.'
    int size = 0;          // 0 int, 1 long/64-bit
    char conversion = 0;
};

// Formats into a 512-byte stack buffer first; when snprintf reports a longer result, n is the full
// length without the terminator, so a second pass into n+1 bytes gets all of it. A negative n
// appends nothing.
template <typename T>
void Append(std::string& out, const std::string& cformat, T value) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, cformat.c_str(), value);
    if (n < 0) {
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), cformat.c_str(), value);
    out.append(big.data(), static_cast<std::size_t>(n));
}

void AppendConversion(std::string& out, const Spec& spec, const MessageArg* arg) {
    if (!arg) {
        return;
    }
    // The length modifier is left out here and chosen per conversion below, so the C type passed
    // to snprintf always matches the format.
    std::string base = "%" + spec.flags + spec.width + spec.precision;
    switch (spec.conversion) {
    case 'd':
    case 'i':
        if (spec.size == 0) {
            Append(out, base + "d", static_cast<int>(arg->asSigned()));
        } else {
            Append(out, base + "lld", static_cast<long long>(arg->asSigned()));
        }
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        if (spec.size == 0) {
            // Size 0 truncates the value to unsigned int: 0x100000001 under %X prints 1.
            Append(out, base + spec.conversion, static_cast<unsigned>(arg->asUnsigned()));
        } else {
            Append(out, base + "ll" + spec.conversion, static_cast<unsigned long long>(arg->asUnsigned()));
        }
        break;
    case 'c':
        Append(out, base + "c", static_cast<int>(arg->asSigned()));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        Append(out, base + spec.conversion, arg->asReal());
        break;
    case 's':
        // %s accepts any kind: numbers are turned into decimal text first, reals through
        // std::to_string with six decimals, so 2.5 prints 2.500000.
        if (arg->kind() == MessageArg::Kind::Text) {
            std::string text(arg->asText());
            Append(out, base + "s", text.c_str());
        } else if (arg->kind() == MessageArg::Kind::Signed) {
            Append(out, base + "s", std::to_string(arg->asSigned()).c_str());
        } else if (arg->kind() == MessageArg::Kind::Unsigned) {
            Append(out, base + "s", std::to_string(arg->asUnsigned()).c_str());
        } else {
            Append(out, base + "s", std::to_string(arg->asReal()).c_str());
        }
        break;
    default:
        break;
    }
}

// Cuts text to at most max bytes without splitting a UTF-8 sequence.
void Truncate(std::string& text, std::size_t max) {
    if (text.size() <= max) {
        return;
    }
    std::size_t end = max;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls on the start of a
    // sequence and drops that sequence whole; with max 5 and text[5] a continuation byte, end
    // becomes 4.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Arguments are consumed in order; a conversion with none left prints nothing, and surplus
// arguments are ignored.
std::string FormatMessageText(std::string_view format, std::initializer_list<MessageArg> args) {
    std::string out;
    const MessageArg* next = args.begin();
    auto take = [&]() -> const MessageArg* { return next == args.end() ? nullptr : next++; };

    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        ++i;
        // %% gives a literal percent and takes no argument.
        if (i < format.size() && format[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        Spec spec;
        while (i < format.size() && std::string_view("-0+ #").find(format[i]) != std::string_view::npos) {
            spec.flags.push_back(format[i++]);
        }
        // Width and precision are capped at three characters, precision counting its '.', so it
        // keeps two digits at most; a further digit is read as the conversion, so "%1234d" prints
        // just "d" and takes no argument.
        while (i < format.size() && IsDigit(format[i]) && spec.width.size() < 3) {
            spec.width.push_back(format[i++]);
        }
        if (i < format.size() && format[i] == '.') {
            spec.precision.push_back(format[i++]);
            while (i < format.size() && IsDigit(format[i]) && spec.precision.size() < 3) {
                spec.precision.push_back(format[i++]);
            }
        }
        // The I64 prefix and any run of l or z mark a 64-bit argument; h is skipped and leaves int
        // size, so %hd prints like %d.
        if (format.substr(i, 3) == "I64") {
            spec.size = 1;
            i += 3;
        } else {
            while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'z')) {
                if (format[i] != 'h') {
                    spec.size = 1;
                }
                ++i;
            }
        }
        // A format ending inside a specification stops the output there.
        if (i >= format.size()) {
            break;
        }
        spec.conversion = format[i++];
        if (std::string_view("diuxXocfFeEgGs").find(spec.conversion) == std::string_view::npos) {
            continue; // unknown conversion: dropped, and it consumes no argument
        }
        AppendConversion(out, spec, take());
        // Once the output is more than four bytes past the limit, the rest of the format is not
        // processed, since Truncate would cut it off anyway.
        if (out.size() > kMaxMessageLength + 4) {
            break;
        }
    }
    Truncate(out, kMaxMessageLength);
    return out;
}
