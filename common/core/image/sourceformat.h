// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What a file given as an image holds, told by its bytes rather than its name.
// Downloaded operating systems come as raw disk images packed in one of the
// common compressed formats; this program's own image files carry their trailer.
enum class SourceFormat : std::uint8_t {
    Raw,       // anything else: sector data as they are
    Container, // one of this program's image files, found by its trailer
    Xz,
    Gzip,
    Zstd,
    Bzip2,
    Zip, // an archive that should hold one disk image
};

// Bytes of the file's start that SniffSourceFormat looks at.
inline constexpr std::size_t kSniffHeadSize = 16;

// Tells the format from the file's first bytes (`head`, up to kSniffHeadSize),
// its last 164 bytes (`tail`, empty when the file is shorter) and its size.
// A trailer is looked for first: a compressed image file of this program whose
// data region is a bzip2 stream begins with the bzip2 signature too, and must
// not be taken for a bare bzip2 stream. A trailer counts when its signature and
// kind are right and its regions lie inside the file (or it is of a newer
// version, which the image reader then refuses with its own message).
SourceFormat SniffSourceFormat(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail,
                               std::uint64_t fileSize);

// The same for an open file, read with positioned reads. 0, or -1 with
// "Failed to read from %s." (or -2 with "Failed to get file size for %s.") in
// `error`.
int ProbeSourceFormat(platform::File& file, const std::string& path, SourceFormat& format, CErrorInfo& error);

// The formats whose contents are decoded on the way to the disk.
bool IsCompressedSource(SourceFormat format);

// The format's name as users know it ("xz", "gzip", "zstd", "bzip2", "zip");
// empty for Raw and Container.
std::string_view SourceFormatName(SourceFormat format);

// Whether a name inside an archive is that of a disk image (".img", ".iso",
// ".raw", ".dd", ".ima", ".vfd"), whatever the case.
bool IsDiskImageName(std::string_view name);
