// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagefiletestdata.h"

#include "support/tempdir.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <zlib.h>

// The data is built from runs of 1 to 3000 bytes (the last run is clipped). Each run is left zero,
// filled with one random byte, filled with random bytes, or filled from the 34-character text,
// indexed by absolute offset. std::mt19937 is fully specified, so the same seed always gives the
// same bytes.
Bytes DiskData(std::uint64_t sectors, std::uint32_t bytesPerSector, unsigned seed) {
    Bytes data(sectors * bytesPerSector);
    std::mt19937 rng(seed);
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t len = std::min<std::size_t>(data.size() - i, 1 + rng() % 3000);
        switch (rng() % 4) {
        case 0:
            break; // zeros
        case 1:
            std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(i), len, static_cast<std::uint8_t>(rng()));
            break;
        case 2:
            for (std::size_t k = 0; k < len; ++k) {
                data[i + k] = static_cast<std::uint8_t>(rng());
            }
            break;
        default:
            for (std::size_t k = 0; k < len; ++k) {
                // The text is indexed by absolute position, not by position within the run, so the
                // pattern stays aligned across runs.
                data[i + k] = static_cast<std::uint8_t>("all small offsets will be checked\n"[(i + k) % 34]);
            }
            break;
        }
        i += len;
    }
    return data;
}

// By default SECTORSUSED equals the total, so no sector counts as unused unless a test lowers it.
DriveInfo TestDrive(std::uint64_t sectors, std::uint32_t bufferSize) {
    DriveInfo d;
    d.DRIVETYPE = kDriveTypeRemovable;
    d.DRIVETYPEICON = kDriveRemovable;
    d.VOLUMENAME = "STICK";
    d.FILESYSTEMNAME = "FAT32";
    d.VOLUMESERIAL = 0x1234ABCD;
    d.BYTESPERSEC = 512;
    d.SECTORSTOTAL = sectors;
    d.SECTORSUSED = sectors;
    d.BUFFERSIZE = bufferSize;
    return d;
}

// There is one partition from sector 2048 to the end. `sectors` must be at least 2048, or the
// unsigned length wraps around.
PartitionList TestPartitions(std::uint64_t sectors) {
    PartitionList list;
    CPartitionInfo p;
    p.StartingOffset = 2048 * 512;
    p.PartitionLength = (sectors - 2048) * 512;
    p.HiddenSectors = 2048;
    p.PartitionType = 0x0C;
    p.BootIndicator = 0x80;
    AddPartition(list, p);
    return list;
}

// The loop follows the image's own info after BeginWrite, which can differ from `drive`, as with
// IgnoreUnusedSpace. It compares whole sectors and clamps each block to what remains.
int WriteImage(CImageFile& image, const std::string& path, const DriveInfo& drive,
               const PartitionList& partitions, const Bytes& data, std::int32_t method) {
    image.SetFileName(path);
    image.SetCompressionMethod(method);
    if (int rc = image.OpenFile(platform::File::WriteAccess); rc != 0) {
        return rc;
    }
    Bytes buffer;
    if (int rc = image.BeginWrite(&drive, &partitions, &buffer); rc != 0) {
        return rc;
    }
    const std::uint64_t bps = image.Info().BYTESPERSEC;
    const std::uint64_t total = SectorsToProcess(image.Info()) * bps;
    while (image.Progress().BytesDone() / bps < total / bps) {
        const std::uint64_t done = image.Progress().BytesDone();
        std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done));
        // If the data runs out, writing stops short but the file is still finished. This is how
        // the short-image tests produce their files.
        if (done + length > data.size()) {
            break; // the caller handed less data than the drive has: a short image
        }
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), length, buffer.begin());
        std::size_t written = 0;
        if (int rc = image.WriteBlock(buffer.data(), length, written); rc != 0) {
            return rc;
        }
    }
    if (int rc = image.EndWrite(); rc != 0) {
        return rc;
    }
    if (int rc = image.WriteInfo(); rc != 0) {
        return rc;
    }
    return image.CloseFile();
}

// Each pass appends only `got` bytes, which may be fewer than `length` (RLE images return their
// written block size). BytesDone must therefore grow on every call.
int ReadImage(CImageFile& image, const std::string& path, Bytes& data) {
    data.clear();
    image.SetFileName(path);
    if (int rc = image.OpenFile(platform::File::ReadAccess); rc != 0) {
        return rc;
    }
    if (int rc = image.ReadInfo(); rc != 0) {
        return rc;
    }
    Bytes buffer;
    if (int rc = image.BeginRead(&buffer); rc != 0) {
        return rc;
    }
    const std::uint64_t bps = image.Info().BYTESPERSEC;
    const std::uint64_t total = SectorsToProcess(image.Info()) * bps;
    while (image.Progress().BytesDone() / bps < total / bps) {
        const std::uint64_t done = image.Progress().BytesDone();
        std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done));
        std::size_t got = 0;
        if (int rc = image.ReadBlock(buffer.data(), length, got); rc != 0) {
            return rc;
        }
        data.insert(data.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return image.CloseFile();
}

// The caller must ensure start <= end <= bytes.size().
Bytes Slice(const Bytes& bytes, std::uint64_t start, std::uint64_t end) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// Only the first %s is replaced. A format without one makes replace throw std::out_of_range.
std::string Message(const char* format, const std::string& path) {
    std::string text = format;
    return text.replace(text.find("%s"), 2, path);
}

std::string RunAndCapture(const std::string& path) {
    // The path is quoted for the shell and stderr is merged into the output. If popen fails, the
    // pointer is null, pclose is not called and the result is empty.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(("'" + path + "' 2>&1").c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
        out += buffer;
    }
    return out;
}

std::uint32_t ZlibCrc(const Bytes& data) {
    // Seeding with 0L gives the plain CRC-32 of the data.
    return static_cast<std::uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
}

Bytes StandInStub() {
    return ReadWholeFile(DRAVELON_STANDIN_STUB);
}

std::string MakeStandInProgram(const std::string& dir, std::size_t prefix) {
    // The stand-in program starts with a real ELF header of its own, as the main
    // program does, then filler, then the stub.
    Bytes stub = StandInStub();
    // The first 64 bytes of the stub are padded with 0x90 up to `prefix`. A prefix below 64 would
    // cut into those copied bytes, and the stub must be at least 64 bytes long.
    Bytes program(stub.begin(), stub.begin() + 64);
    program.resize(prefix, 0x90);
    program.insert(program.end(), stub.begin(), stub.end());
    std::string path = dir + "/dravelon-standin";
    WriteWholeFile(path, program);
    return path;
}
