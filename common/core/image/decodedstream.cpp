// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/decodedstream.h"

#include <atomic>

namespace {
// Null until a factory is set. The atomic lets the start-up store and later loads from any thread
// avoid a data race.
std::atomic<DecodedStreamFactory> g_factory{nullptr};
} // namespace

void SetDecodedStreamFactory(DecodedStreamFactory factory) {
    g_factory.store(factory);
}

std::unique_ptr<DecodedStream> MakeDecodedStream(SourceFormat format) {
    const DecodedStreamFactory factory = g_factory.load();
    // With no factory set, every format yields nullptr, which callers report as having no decoder.
    return factory ? factory(format) : nullptr;
}
