// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/bzip2compressor.h"
#include "core/codec/bzip2decompressor.h"

// Installs a bzip2 compressor for one test and puts back the one before (the
// test main installs the main program's parallel one).
class CompressorScope {
public:
    explicit CompressorScope(Bzip2CompressorFactory factory) : m_previous(CurrentBzip2CompressorFactory()) {
        SetBzip2CompressorFactory(factory);
    }
    ~CompressorScope() { SetBzip2CompressorFactory(m_previous); }
    CompressorScope(const CompressorScope&) = delete;
    CompressorScope& operator=(const CompressorScope&) = delete;

private:
    Bzip2CompressorFactory m_previous;
};

// The same for the bzip2 reader (the test main installs the parallel one).
class DecompressorScope {
public:
    explicit DecompressorScope(Bzip2DecompressorFactory factory)
        : m_previous(CurrentBzip2DecompressorFactory()) {
        SetBzip2DecompressorFactory(factory);
    }
    ~DecompressorScope() { SetBzip2DecompressorFactory(m_previous); }
    DecompressorScope(const DecompressorScope&) = delete;
    DecompressorScope& operator=(const DecompressorScope&) = delete;

private:
    Bzip2DecompressorFactory m_previous;
};
