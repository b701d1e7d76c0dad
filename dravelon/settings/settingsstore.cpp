// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/settings/settingsstore.h"

#include "core/settings/settingslayout.h"
#include "dravelon/settings/myregistry.h"

#include <string_view>

namespace {

// Calls `perKey` once per key of the layout, in layout order, with the places
// of that key.
template <typename PerKey>
void ForEachKey(PerKey perKey) {
    // Groups adjacent layout entries whose key texts match. Entries of one key that are not
    // adjacent give separate calls: keys A, A, B, A give A with two places, then B with one, then
    // A with one.
    const std::span<const SettingPlace> layout = SettingsLayout();
    std::size_t begin = 0;
    while (begin < layout.size()) {
        std::size_t end = begin + 1;
        while (end < layout.size() && std::string_view(layout[end].key) == layout[begin].key) {
            ++end;
        }
        perKey(layout[begin].key, layout.subspan(begin, end - begin));
        begin = end;
    }
}

} // namespace

void LoadSettings(CSettings& settings) {
    // A default-constructed CSettings supplies the fallback for each field that is missing or
    // unreadable.
    const CSettings defaults;
    ForEachKey([&](const char* key, std::span<const SettingPlace> places) {
        // One store object per key. Since loading changes nothing, CloseKey writes nothing here.
        CMyRegistry registry;
        registry.CreateKey("%s", key);
        for (const SettingPlace& place : places) {
            // A place has either a number member pointer or a text member pointer; a non-null
            // number pointer selects the 32-bit read.
            if (place.number) {
                registry.ReadDword(place.name, settings.*place.number, defaults.*place.number);
            } else {
                registry.ReadString(place.name, settings.*place.text, defaults.*place.text);
            }
        }
        registry.CloseKey();
    });
}

void SaveSettings(const CSettings& settings) {
    ForEachKey([&](const char* key, std::span<const SettingPlace> places) {
        CMyRegistry registry;
        // All values of the key are set, then CloseKey writes the file once for that key.
        registry.CreateKey("%s", key);
        for (const SettingPlace& place : places) {
            if (place.number) {
                registry.WriteDword(place.name, settings.*place.number);
            } else {
                registry.WriteString(place.name, settings.*place.text);
            }
        }
        registry.CloseKey();
    });
}

void LoadLastFileExt(CSettings& settings) {
    CMyRegistry registry;
    registry.CreateKey("%s", kInfoKey);
    // The fallback comes from a fresh CSettings, as for the other settings.
    registry.ReadDword(kLastFileExtName, settings.LastFileExt, CSettings().LastFileExt);
    registry.CloseKey();
}

void SaveLastFileExt(const CSettings& settings) {
    CMyRegistry registry;
    registry.CreateKey("%s", kInfoKey);
    registry.WriteDword(kLastFileExtName, settings.LastFileExt);
    registry.CloseKey();
}
