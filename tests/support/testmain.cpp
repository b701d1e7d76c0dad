// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bzip2/parallelcompressor.h"
#include "core/bzip2/paralleldecompressor.h"
#include "core/download/downloaddecoders.h"
#include "core/errors/stringtable.h"

#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests compare texts with a decimal point; the C locale gives them one.
    std::setlocale(LC_ALL, "C");
    CStringTable::Install(DravelonStringTable());
    // Compressed image files are written and read as the main program does.
    InstallParallelBzip2Compressor();
    InstallParallelBzip2Decompressor();
    // Compressed raw images are read as the main program reads them.
    InstallDownloadDecoders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
