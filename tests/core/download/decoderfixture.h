// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/decodedstream.h"
#include "support/tempdir.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A disk image's kind of content, the same for every run: stretches of zeros,
// text and noise, so that compressors make blocks of every kind of them.
Bytes MixedImage(std::size_t size);

// Runs a shell command; true when it succeeded.
bool Shell(const std::string& command);

// Reads a decoder to its end, `chunk` bytes a request (cycling through the
// sizes given). `rc` is the first failure (0 when none); what was delivered
// before it is kept.
struct DecodeResult {
    int openResult = 0;
    int readResult = 0;
    Bytes data;
    std::string error;
};
DecodeResult DecodeFile(DecodedStream& stream, const std::string& path,
                        const std::vector<std::size_t>& chunks = {1u << 20});

// The same with the decoder the format's bytes call for.
DecodeResult DecodeFile(const std::string& path, const std::vector<std::size_t>& chunks = {1u << 20});
