// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/settings/firstrun.h"

#include "dravelon/settings/myregistry.h"

namespace {

constexpr const char* kInfoKey = "Info";
constexpr const char* kVersionValue = "Version";

} // namespace

// A store without the value reads "0", so every version but "0" counts as new. Any difference
// counts, whether the stored version is older or newer.
bool IsFirstRunOf(const std::string& version) {
    CMyRegistry registry;
    registry.CreateKey("%s", kInfoKey);
    std::string stored;
    registry.ReadString(kVersionValue, stored, "0");
    registry.CloseKey();
    return stored != version;
}

void RecordFirstRun(const std::string& version) {
    CMyRegistry registry;
    registry.CreateKey("%s", kInfoKey);
    registry.WriteString(kVersionValue, version);
    registry.CloseKey();
}
