// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/imagefiletexts.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

namespace {

// Whether a file name passes a filter, as a file dialog matches it.
bool Passes(const FileFilter& filter, const std::string& name) {
    // Tries each ';'-separated pattern with fnmatch and no flags; for "*.img;*.iso" it tests
    // "*.img" (at 0, end 5), then "*.iso" (at 6, end 11). The loop runs while at <= size so the
    // last pattern, which has no ';' after it, is tried too.
    std::size_t at = 0;
    while (at <= filter.patterns.size()) {
        const std::size_t end = std::min(filter.patterns.find(';', at), filter.patterns.size());
        if (fnmatch(filter.patterns.substr(at, end - at).c_str(), name.c_str(), 0) == 0) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

// The first filter takes downloads (xz, iso, gz, zst, bz2, zip) only when raw images are allowed;
// the .ifc and .exe files pass both ways, and the last filter passes every name.
TEST(ImageFileTextsTest, OpenFiltersOfferDownloadsOnlyWithRawImages) {
    const std::vector<FileFilter> withRaw = OpenImageFileFilters(true);
    const std::vector<FileFilter> without = OpenImageFileFilters(false);
    struct Case {
        const char* name;
        bool firstWithRaw;
        bool firstWithout;
    };
    const Case cases[] = {
        {"backup.ifc", true, true},       {"stick.exe", true, true},    {"raspios.img.xz", true, false},
        {"debian.iso", true, false},      {"disk.img.gz", true, false}, {"fedora.raw.zst", true, false},
        {"freedos.img.bz2", true, false}, {"retro.zip", true, false},   {"notes.txt", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Passes(withRaw.front(), c.name), c.firstWithRaw) << c.name;
        EXPECT_EQ(Passes(without.front(), c.name), c.firstWithout) << c.name;
        EXPECT_TRUE(Passes(withRaw.back(), c.name)) << c.name; // all files
    }
    // The shown text names exactly the patterns.
    for (const FileFilter& filter : withRaw) {
        std::string shown = filter.patterns;
        // Advancing by 2 skips the space just inserted, so "a;b;c" becomes "a; b; c".
        for (std::size_t at = 0; (at = shown.find(';', at)) != std::string::npos; at += 2) {
            shown.replace(at, 1, "; ");
        }
        // The catch-all "*" filter is left out of the check on the shown text.
        if (filter.patterns != "*") {
            EXPECT_NE(filter.shown.find("(" + shown + ")"), std::string::npos) << filter.shown;
        }
    }
}

// The ratio is written with two decimals; an uncompressed size of 0 is shown as "?" with a note
// that it is not recorded, whatever the image kind.
TEST(ImageFileTextsTest, SizeLineNamesTheCompression) {
    ImageFileInfo plain;
    plain.UncompressedSize = 2u << 20;
    ImageFileInfo ifc = plain;
    ifc.CompressionAlgorithm = "bzip2";
    ifc.CompressedSize = 1u << 20;
    ifc.CompressionRatio = 50.0f;
    ImageFileInfo xz = ifc;
    xz.CompressionAlgorithm = "xz";
    ImageFileInfo bz2 = ifc;
    bz2.UncompressedSize = 0;
    const CValueFormatter formatter;
    EXPECT_EQ(ImageSizeText(kImageRaw, plain, formatter), "2.00 MB (Uncompressed)");
    EXPECT_EQ(ImageSizeText(kImageUncompressed, plain, formatter), "2.00 MB (Uncompressed)");
    EXPECT_EQ(ImageSizeText(kImageCompressed, ifc, formatter), "1.00 MB / 2.00 MB (bzip2 50.00 %)");
    EXPECT_EQ(ImageSizeText(kImageRaw, xz, formatter), "1.00 MB / 2.00 MB (xz 50.00 %)");
    EXPECT_EQ(ImageSizeText(kImageRaw, bz2, formatter),
              "1.00 MB / ? (bzip2, the uncompressed size is not recorded)");
}

} // namespace
