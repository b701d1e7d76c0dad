// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/bzip2decompressor.h"

#include "core/codec/bzip2librarydecoder.h"

#include <atomic>
#include <new>

namespace {

// Holds the installed factory, or null when none is installed; the atomic keeps a store at
// start-up and loads from reader threads from racing.
std::atomic<Bzip2DecompressorFactory> g_factory{nullptr};

} // namespace

// The thread count is ignored, because this decoder runs only on the caller's thread.
std::unique_ptr<Bzip2Decompressor> MakeLibraryBzip2Decompressor(Bzip2Decompressor::Source source,
                                                                unsigned /*threads*/) {
    auto decoder =
        std::unique_ptr<Bzip2LibraryDecoder>(new (std::nothrow) Bzip2LibraryDecoder(std::move(source)));
    if (!decoder || !decoder->Init()) {
        return nullptr;
    }
    return decoder;
}

void SetBzip2DecompressorFactory(Bzip2DecompressorFactory factory) {
    g_factory.store(factory);
}

Bzip2DecompressorFactory CurrentBzip2DecompressorFactory() {
    Bzip2DecompressorFactory factory = g_factory.load();
    // A null factory, whether never set or reset, falls back to the library's decoder, so callers
    // always get a factory they can call.
    return factory ? factory : &MakeLibraryBzip2Decompressor;
}
