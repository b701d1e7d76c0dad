// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/imagefiletexts.h"

// The combined filter comes first and All Files last; with raw images the combined filter also
// takes the raw and compressed raw extensions, and two filters of their own follow.
std::vector<FileFilter> OpenImageFileFilters(bool withRaw) {
    std::vector<FileFilter> filters;
    if (withRaw) {
        filters.push_back(
            {"Dravelon Files (*.ifu; *.ifc; *.exe; *.img; *.iso; *.xz; *.gz; *.zst; *.bz2; *.zip)",
             "*.ifu;*.ifc;*.exe;*.img;*.iso;*.xz;*.gz;*.zst;*.bz2;*.zip"});
    } else {
        filters.push_back({"Dravelon Files (*.ifu; *.ifc; *.exe)", "*.ifu;*.ifc;*.exe"});
    }
    filters.push_back({"Uncompressed Image Files (*.ifu)", "*.ifu"});
    filters.push_back({"Compressed Image Files (*.ifc)", "*.ifc"});
    filters.push_back({"Self-Extracting Image Files (*.exe)", "*.exe"});
    if (withRaw) {
        filters.push_back({"Raw Image Files (*.img; *.iso)", "*.img;*.iso"});
        filters.push_back(
            {"Compressed Raw Image Files (*.xz; *.gz; *.zst; *.bz2; *.zip)", "*.xz;*.gz;*.zst;*.bz2;*.zip"});
    }
    filters.push_back({"All Files (*.*)", "*"});
    return filters;
}

// An image counts as compressed by its kind, or, for a raw image, by having an algorithm name;
// otherwise only the uncompressed size is shown.
std::string ImageSizeText(std::uint8_t kind, const ImageFileInfo& file, const CValueFormatter& formatter) {
    // A raw image read through a decoder names its compression; a plain one does not.
    const bool compressed =
        kind == kImageCompressed || kind == kImageSelfExtracting || !file.CompressionAlgorithm.empty();
    if (!compressed) {
        return formatter.Size(file.UncompressedSize) + " (Uncompressed)";
    }
    // For a raw image an UncompressedSize of 0 stands for an unknown size, so a question mark
    // takes its place and no ratio is shown.
    if (kind == kImageRaw && file.UncompressedSize == 0) {
        return formatter.Size(file.CompressedSize) + " / ? (" + file.CompressionAlgorithm +
               ", the uncompressed size is not recorded)";
    }
    // Otherwise the ratio follows the algorithm's name as a percentage, after both sizes.
    return formatter.Size(file.CompressedSize) + " / " + formatter.Size(file.UncompressedSize) + " (" +
           file.CompressionAlgorithm + " " + CValueFormatter::Percent(file.CompressionRatio) + ")";
}
