// SPDX-License-Identifier: GPL-3.0-or-later
// Included by a cycle, part of none; a header that is no file of the tree is skipped.
#pragma once
#include "generated/version.h"
