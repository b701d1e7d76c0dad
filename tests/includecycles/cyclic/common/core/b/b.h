// SPDX-License-Identifier: GPL-3.0-or-later
// Relative to this file: b -> c.
#pragma once
#include "../c/c.h"
