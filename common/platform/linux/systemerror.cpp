// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/systemerror.h"

#include <climits>
#include <cstring>

namespace platform {

std::string SystemErrorText(std::uint32_t code) {
    // strerrordesc_np knows exactly the codes the C library has a text for; its
    // localised strerror_r would answer "Unknown error N" for the others.
    if (code > static_cast<std::uint32_t>(INT_MAX) || !strerrordesc_np(static_cast<int>(code))) {
        return "No additional error message.";
    }
    char buffer[256];
    std::string text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t')) {
        text.pop_back();
    }
    return text.empty() ? "No additional error message." : text;
}

} // namespace platform
