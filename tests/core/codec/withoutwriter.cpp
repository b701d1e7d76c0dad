// SPDX-License-Identifier: GPL-3.0-or-later
// A program linked as the stub links: the shared library and the stub's strings,
// without the parallel bzip2 writer and its shared suffix sorter. It must link,
// and it must still write (with the bzip2 library) and read (with the parallel
// reader, installed as the stub installs it) compressed image files. Exit code
// 0 when the data came back unchanged.
#include "core/bzip2/paralleldecompressor.h"
#include "core/errors/stringtable.h"
#include "core/image/imagefile.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

int main() {
    CStringTable::Install(SkerrowStringTable());
    InstallParallelBzip2Decompressor();
    char folder[] = "/tmp/dravelon-without-writer-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string path = std::string(folder) + "/disk.ifc";
    std::vector<std::uint8_t> data(1500000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>((i / 1000) % 3 == 0 ? 0 : (i * 2654435761u) >> 13);
    }
    DriveInfo drive;
    drive.BYTESPERSEC = 512;
    drive.SECTORSTOTAL = data.size() / 512;
    drive.SECTORSUSED = drive.SECTORSTOTAL;
    drive.BUFFERSIZE = 65536;

    int failed = 0;
    {
        CImageFile writer;
        writer.SetCompressionMethod(0);
        failed = writer.SetFileName(path) || writer.OpenFile(platform::File::WriteAccess) ||
                 writer.BeginWrite(&drive, nullptr, nullptr);
        for (std::size_t at = 0; !failed && at < data.size(); at += drive.BUFFERSIZE) {
            std::size_t written = 0;
            failed = writer.WriteBlock(data.data() + at,
                                       std::min<std::size_t>(drive.BUFFERSIZE, data.size() - at), written);
        }
        failed = failed || writer.EndWrite() || writer.WriteInfo() || writer.CloseFile();
        if (failed) {
            std::fprintf(stderr, "writing: %s\n", writer.Error().Text.c_str());
        }
    }
    std::vector<std::uint8_t> back;
    if (!failed) {
        CImageFile reader;
        std::vector<std::uint8_t> block;
        failed = reader.SetFileName(path) || reader.OpenFile(platform::File::ReadAccess) ||
                 reader.ReadInfo() || reader.BeginRead(&block);
        while (!failed && back.size() < data.size()) {
            std::size_t got = 0;
            failed = reader.ReadBlock(block.data(), std::min(block.size(), data.size() - back.size()), got);
            back.insert(back.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
        }
        failed = failed || reader.CloseFile();
        if (failed) {
            std::fprintf(stderr, "reading: %s\n", reader.Error().Text.c_str());
        }
    }
    unlink(path.c_str());
    rmdir(folder);
    if (!failed && back != data) {
        std::fprintf(stderr, "the data came back changed\n");
        failed = 1;
    }
    return failed ? 1 : 0;
}
