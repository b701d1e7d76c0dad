// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/bzip2decompressor.h"

#include <memory>

// The block-parallel bzip2 reader behind CBZip2: ParallelReader on all cores.
// Unlike the writer it is part of the shared library, as both programs read
// compressed image files.

// A reader on `threads` worker threads (0: one per core); nullptr when the
// workers cannot be started.
std::unique_ptr<Bzip2Decompressor> MakeParallelBzip2Decompressor(Bzip2Decompressor::Source source,
                                                                 unsigned threads);

// Makes CBZip2 read with it from now on. Both programs call it once at
// start-up.
void InstallParallelBzip2Decompressor();
