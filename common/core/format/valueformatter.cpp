// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/format/valueformatter.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace {

// Indexed by the result of Scale, 0 to 4.
constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB"};

std::string Printf(const char* format, double value, const char* unit) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value, unit);
    return buffer;
}

// Scales v to the largest unit below its threshold; returns the unit's index
// (0 kB ... 4 PB). The value is converted as a signed 64-bit number and divided
// once per step, as the program has always done.
int Scale(std::uint64_t v, double& scaled) {
    // The first division always turns bytes into kB; the loop divides again for each larger unit.
    // For 3 145 728 bytes it gives 3072, the value passes 1 << 20, and the result is 3.0 with unit
    // 1: "3.00 MB".
    scaled = static_cast<double>(static_cast<std::int64_t>(v)) / 1024.0;
    int unit = 0;
    std::uint64_t limit = 1ull << 20;
    // The cap at index 4 keeps values past PB in PB, with more than four digits before the point.
    while (unit < 4 && v >= limit) {
        scaled /= 1024.0;
        ++unit;
        limit <<= 10;
    }
    return unit;
}

} // namespace

std::string CValueFormatter::Size(std::uint64_t bytes) const {
    // Values below 1024 stay in whole bytes, so Scale never has to show a fraction of a kB.
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    if (FloppyFlag) {
        // The shift cuts off any remainder: 1 474 560 bytes gives "1440 kB", and 1500 bytes gives
        // "1 kB".
        return std::to_string(bytes >> 10) + " kB";
    }
    double scaled = 0;
    int unit = Scale(bytes, scaled);
    return Printf("%.2f %s", scaled, kUnits[unit]);
}

std::string CValueFormatter::Speed(std::uint64_t bytesPerSecond) {
    if (bytesPerSecond < 1024) {
        return std::to_string(bytesPerSecond) + " B/s";
    }
    double scaled = 0;
    int unit = Scale(bytesPerSecond, scaled);
    return Printf("%.1f %s/s", scaled, kUnits[unit]);
}

std::string CValueFormatter::Grouped(std::uint64_t value) {
    std::string text = std::to_string(value);
    // Spaces go in from the right, every three digits. For "1234567", n is 4 and then 1, which
    // gives "1 234 567". Inserting at the higher index first keeps the lower indices pointing at
    // the same digits.
    for (auto n = static_cast<std::ptrdiff_t>(text.size()) - 3; n > 0; n -= 3) {
        text.insert(static_cast<std::size_t>(n), 1, ' ');
    }
    return text;
}

std::string CValueFormatter::Hex(std::uint32_t value) {
    char buffer[16];
    // The hex digits are uppercase and padded to eight, so "0x", eight digits and the terminator
    // fit the 16 bytes.
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

std::string CValueFormatter::Number(std::uint64_t value) {
    return std::to_string(value);
}

std::string CValueFormatter::Real(double value) {
    // to_chars ignores the locale: files always get a decimal point.
    char buffer[400];
    // Six fixed decimals. The buffer is big enough for the largest double written in fixed form,
    // which has about 309 integer digits.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        return "0.000000";
    }
    return std::string(buffer, result.ptr);
}

std::string CValueFormatter::WholePercent(std::uint64_t value) {
    return std::to_string(value) + " %";
}

std::string CValueFormatter::Percent(double value) {
    char buffer[400];
    // The doubled percent sign writes a literal "%" after the number.
    std::snprintf(buffer, sizeof buffer, "%.2f %%", value);
    return buffer;
}

std::string CValueFormatter::ByteCount(std::uint64_t value) {
    return Grouped(value) + " bytes";
}

std::string CValueFormatter::YesNo(std::uint32_t flag) {
    return flag ? "Yes" : "No";
}

std::string CValueFormatter::Duration(std::uint64_t seconds) {
    char buffer[32];
    // Hours are taken modulo 24, so whole days drop out: 90 061 seconds (one day, 1 h, 1 min, 1 s)
    // gives "01:01:01".
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", static_cast<long>((seconds / 3600) % 24),
                  static_cast<long>((seconds / 60) % 60), static_cast<long>(seconds % 60));
    return buffer;
}

std::string CValueFormatter::DateTime(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The POSIX reentrant form writes into `local` instead of a shared buffer, and returns null
    // when the time cannot be converted.
    if (!localtime_r(&t, &local)) {
        return {};
    }
    char buffer[128];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%x (%X)", &local);
    // strftime returns 0 both when the text does not fit and when it is empty; either way the
    // result is an empty string.
    return n == 0 ? std::string() : std::string(buffer, n);
}
