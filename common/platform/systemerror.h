// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The C library's description of an errno value in the user's language, without
// trailing white space; "No additional error message." when it has none.
std::string SystemErrorText(std::uint32_t code);

} // namespace platform
