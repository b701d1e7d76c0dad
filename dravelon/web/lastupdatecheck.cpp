// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/lastupdatecheck.h"

#include "dravelon/settings/myregistry.h"

namespace {

constexpr const char* kInfoKey = "Info";
constexpr const char* kLastUpdateCheckValue = "LastUpdateCheck";

} // namespace

// Reads the value under the Info key, passing 0 as the fallback, so an absent value reads as never
// checked.
std::uint32_t ReadLastUpdateCheck() {
    CMyRegistry registry;
    registry.CreateKey("%s", kInfoKey);
    std::uint32_t seconds = 0;
    registry.ReadDword(kLastUpdateCheckValue, seconds, 0);
    return seconds;
}

// Writes the same value, under the same key, that ReadLastUpdateCheck reads.
void WriteLastUpdateCheck(std::uint32_t seconds) {
    CMyRegistry registry;
    registry.CreateKey("%s", kInfoKey);
    registry.WriteDword(kLastUpdateCheckValue, seconds);
}
