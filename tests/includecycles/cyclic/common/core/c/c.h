// SPDX-License-Identifier: GPL-3.0-or-later
// Back to the first folder, closing the cycle a -> b -> c -> a.
#pragma once
#include "core/a/a.h"
