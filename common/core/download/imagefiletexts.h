// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/format/valueformatter.h"
#include "core/image/imagetrailer.h"
#include "core/image/infosections.h"

#include <string>
#include <vector>

// What the front ends show about image files, the same in every window.

// One filter of a file dialog: the text shown and its patterns, separated by
// semicolons ("*.ifu;*.ifc").
struct FileFilter {
    std::string shown;
    std::string patterns;
    bool operator==(const FileFilter&) const = default;
};

// The filters of "Open Image File". With raw images, the raw kinds include
// the disk images operating systems are downloaded as, compressed or packed in
// a zip archive; without them, only the program's own kinds are offered.
std::vector<FileFilter> OpenImageFileFilters(bool withRaw);

// The size line of the image information: the uncompressed size of a raw or
// uncompressed image; for a compressed one the compressed and uncompressed
// sizes with the compression (its name, and the ratio where the uncompressed
// size is known). `kind` is the image's kind, `file` its file facts;
// `formatter` gives the sizes their form (floppy sizes in whole kilobytes).
std::string ImageSizeText(std::uint8_t kind, const ImageFileInfo& file, const CValueFormatter& formatter);
