// SPDX-License-Identifier: GPL-3.0-or-later
// Through the include root: a -> b.
#pragma once
#include "core/b/b.h"
#include "core/d/d.h"
