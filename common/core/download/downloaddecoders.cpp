// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/downloaddecoders.h"

#include "core/download/bzip2stream.h"
#include "core/download/gzipstream.h"
#include "core/download/xzstream.h"
#include "core/download/zipstream.h"
#include "core/download/zstdstream.h"

// Each call builds a new, unopened decoder; Raw and Container fall through to nullptr, as would
// any format value outside the switch.
std::unique_ptr<DecodedStream> MakeDownloadDecoder(SourceFormat format) {
    switch (format) {
    case SourceFormat::Xz:
        return std::make_unique<XzStream>();
    case SourceFormat::Gzip:
        return std::make_unique<GzipStream>();
    case SourceFormat::Zstd:
        return std::make_unique<ZstdStream>();
    case SourceFormat::Bzip2:
        return std::make_unique<Bzip2Stream>();
    case SourceFormat::Zip:
        return std::make_unique<ZipStream>();
    case SourceFormat::Raw:
    case SourceFormat::Container:
        break;
    }
    return nullptr;
}

void InstallDownloadDecoders() {
    // A plain function is registered, so nothing is captured and nothing has to outlive the call.
    SetDecodedStreamFactory(&MakeDownloadDecoder);
}
