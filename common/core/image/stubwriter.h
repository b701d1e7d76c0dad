// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/image/imagetrailer.h"
#include "core/image/stublayout.h"
#include "platform/file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Where the stub starts in the first bytes of the main program's file: the first
// offset at or after kStubSearchStart that holds a plausible ELF header for this
// machine (not merely the four magic bytes, which code or data of the main
// program could contain by chance). Nothing when there is none.
std::optional<std::size_t> FindStubStart(std::span<const std::uint8_t> head);

// Whether `stub` holds a whole ELF file: its header is plausible and its program
// headers, loaded segments and section headers all lie inside it.
bool IsCompleteElf(std::span<const std::uint8_t> stub);

// The size of the ELF file whose header starts `head` (at least its header and
// program headers): the end of its furthest table or loaded segment. Nothing
// when `head` holds no plausible header or its program headers are cut off. A
// stub whose own file is exactly this long carries no image.
std::optional<std::uint64_t> ElfFileSize(std::span<const std::uint8_t> head);

// Writes `level` ("asInvoker", "highestAvailable", "requireAdministrator") into
// every execution level field of the stub (a marker followed by a field that
// holds one of the three names, NUL-padded). Returns how many fields it found.
std::size_t SetStubExecutionLevel(std::span<std::uint8_t> stub, std::string_view level);

// The first step of building a self-extracting image file: copies the stub
// appended to the main program's executable (`programPath`; empty for the running
// program's own file) to the end of `image`, with the execution level set for
// levels 1 and 2, and records its region in `stub`. 0, or negative with the text
// in `error`: -1 no executable path, -2 open, -3 read, -4 no complete stub,
// -5 close, -6 write, -7 the stub has no execution level field.
int WriteStub(platform::File& image, const std::string& imagePath, const std::string& programPath,
              std::int32_t executionLevel, FileRegion& stub, CErrorInfo& error);
