// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/settings/placementstore.h"

#include "dravelon/settings/myregistry.h"

#include <cstdint>

namespace {

// Stored unsigned and cast back to signed, so negative coordinates round-trip: -8 is written as
// 4294967288 and read as -8. A missing or invalid value gives 0.
std::int32_t ReadValue(CMyRegistry& registry, const char* name) {
    std::uint32_t value = 0;
    registry.ReadDword(name, value, 0);
    return static_cast<std::int32_t>(value);
}

} // namespace

WindowPlacement LoadPlacement(const std::string& key) {
    CMyRegistry registry;
    registry.CreateKey("%s", key);
    WindowPlacement placement;
    placement.x = ReadValue(registry, "HorizPos");
    placement.y = ReadValue(registry, "VertPos");
    placement.width = ReadValue(registry, "HorizSize");
    placement.height = ReadValue(registry, "VertSize");
    registry.CloseKey();
    return placement;
}

void SavePlacement(const std::string& key, const WindowPlacement& placement, bool position, bool size) {
    // A placement equal to the default-constructed one writes nothing, so the stored values stay
    // as they were.
    if (placement == WindowPlacement()) {
        return;
    }
    CMyRegistry registry;
    registry.CreateKey("%s", key);
    // Position and size are written independently, so a caller can keep one stored pair unchanged.
    if (position) {
        registry.WriteDword("HorizPos", static_cast<std::uint32_t>(placement.x));
        registry.WriteDword("VertPos", static_cast<std::uint32_t>(placement.y));
    }
    if (size) {
        registry.WriteDword("HorizSize", static_cast<std::uint32_t>(placement.width));
        registry.WriteDword("VertSize", static_cast<std::uint32_t>(placement.height));
    }
    registry.CloseKey();
}
