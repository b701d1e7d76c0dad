// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/uioptions.h"

#include <atomic>

namespace UiOptions {

namespace {

// The values are atomic, so any thread can read them. Until the program sets them, the delay is
// 500 ms, the fade is off and translucency counts as supported.
std::atomic<std::uint32_t> g_tooltipDelay{500};
std::atomic<bool> g_fade{false};
std::atomic<bool> g_translucency{true};
std::atomic<bool> g_gridLines{false};

} // namespace

std::uint32_t TooltipDelay() {
    return g_tooltipDelay.load();
}

void SetTooltipDelay(std::uint32_t milliseconds) {
    g_tooltipDelay.store(milliseconds);
}

bool FadeWhileDragging() {
    // The fade switches on only when both the setting and translucency support are on.
    return g_fade.load() && g_translucency.load();
}

void SetFadeWhileDragging(bool on) {
    g_fade.store(on);
}

void SetTranslucencySupported(bool supported) {
    g_translucency.store(supported);
}

bool GridLines() {
    return g_gridLines.load();
}

void SetGridLines(bool on) {
    g_gridLines.store(on);
}

} // namespace UiOptions
