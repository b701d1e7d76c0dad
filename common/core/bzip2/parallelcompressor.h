// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/bzip2compressor.h"

#include <memory>

// The block-parallel bzip2 compressor behind CBZip2, from the library
// dravelon_bzip2_writer: ParallelWriter on all cores.

// A compressor for `level` (1 to 9); nullptr when the level is out of range or
// the worker threads cannot be started.
std::unique_ptr<Bzip2Compressor> MakeParallelBzip2Compressor(int level, Bzip2Compressor::Sink sink);

// Makes CBZip2 write with it from now on. Programs that link this library call
// it once at start-up.
void InstallParallelBzip2Compressor();
