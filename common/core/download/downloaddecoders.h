// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/decodedstream.h"

// The decoders of downloaded disk images: xz, gzip, zstd, bzip2 and zip. They
// need libraries the stub does not carry, so they live in a library of their
// own that only the main program (and the tests and benchmarks) link.

// A new decoder for `format`; nullptr for the formats that are not compressed.
std::unique_ptr<DecodedStream> MakeDownloadDecoder(SourceFormat format);

// Makes image files decode compressed raw images with these decoders. The
// main program calls it once at start-up.
void InstallDownloadDecoders();
