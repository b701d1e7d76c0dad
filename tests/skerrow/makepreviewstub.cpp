// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a self-extracting image file without image data, as the settings
// editor's preview does: the stub with its settings, and nothing to write.
//
// usage: makepreviewstub <program that carries the stub> <file.exe> [settings file]
#include "core/errors/stringtable.h"
#include "core/image/imagefile.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program> <file.exe> [settings file]\n", argv[0]);
        return 2;
    }
    CStringTable::Install(DravelonStringTable());
    CImageFile image;
    image.SetStubSource(argv[1]);
    if (argc > 3) {
        image.Settings().FilePath = argv[3];
        CErrorInfo error;
        if (image.Settings().ReadSettingsFile(true, error) != 0) {
            std::fprintf(stderr, "%s\n", error.Text.c_str());
            return 1;
        }
    }
    image.SetFileName(argv[2]);
    DriveInfo drive;
    drive.DRIVETYPE = kDriveTypeRemovable;
    const PartitionList partitions;
    if (image.OpenFile(platform::File::WriteAccess) != 0 ||
        image.BeginWrite(&drive, &partitions, nullptr) != 0 || image.EndWrite() != 0 ||
        image.WriteInfo() != 0 || image.CloseFile() != 0) {
        std::fprintf(stderr, "%s\n", image.Error().Text.c_str());
        return 1;
    }
    return 0;
}
