// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The texts of every number shown to users or written into files. Sizes of a
// floppy disk drive are given in whole kilobytes; every other size with two
// decimals in the largest fitting unit of 1024. Size, speed and percent texts
// use the decimal separator of the C locale in force (the program switches it to
// the user's at start-up); the number texts written into files never depend on
// the locale.
class CValueFormatter {
public:
    std::uint32_t FloppyFlag = 0;

    std::string Size(std::uint64_t bytes) const;            // "65.43 MB", floppy: "1440 kB"
    static std::string Speed(std::uint64_t bytesPerSecond); // "734.0 kB/s"
    static std::string Grouped(std::uint64_t value);        // "156 253 342"
    static std::string Hex(std::uint32_t value);            // "0x6A4F6D3A"
    static std::string Number(std::uint64_t value);         // "2880"
    static std::string Real(double value);                  // "24.430000", always with a point
    static std::string WholePercent(std::uint64_t value);   // "53 %"
    static std::string Percent(double value);               // "53.23 %"
    static std::string ByteCount(std::uint64_t value);      // "32 256 bytes"
    static std::string YesNo(std::uint32_t flag);           // "Yes" / "No"
    static std::string Duration(std::uint64_t seconds);     // "01:02:03", days dropped
    // The local date and time "%x (%X)" of seconds since 1970; empty when the
    // conversion fails. Callers show "-" for times of 0 or less.
    static std::string DateTime(std::int64_t seconds);

    bool operator==(const CValueFormatter&) const = default;
};
