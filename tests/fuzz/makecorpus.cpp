// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed inputs of the fuzz targets: small valid files of each kind,
// made by the program's own writers where it has them (image files, codec
// streams, settings) and by the test fixtures or libjpeg's encoder otherwise.
//
// usage: fuzz_make_corpus DIR   (writes DIR/<target>/<seed>; the repository's
// seeds are tests/fuzz/corpus)
#include "core/bzip2/parallelwriter.h"
#include "core/codec/bzip2.h"
#include "core/codec/rle.h"
#include "core/codec/rlecoding.h"
#include "core/errors/stringtable.h"
#include "core/image/embeddedsettings.h"
#include "core/image/imagecontainer.h"
#include "core/image/imagefile.h"
#include "core/settings/selfexesettings.h"
#include "core/util/bytes.h"
#include "support/jpegfixture.h"
#include "support/picturefixtures.h"

#include <bzlib.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Root of the seed tree; Put writes each seed under a subfolder named after its target.
fs::path g_out;
// Per-process folder for files the program's writers need on disk. main removes it only when every
// step succeeded.
fs::path g_work;

// Creates the target folder on demand and replaces an existing seed of the same name. A failed
// write throws, so main reports it and returns 1.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(g_out / target);
    std::ofstream out(g_out / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + (g_out / target / name).string());
    }
}

Bytes Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns a failed step into an exception carrying `what`. main prints that text and exits with 1.
void Check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Emits `width` bytes, low byte first, and drops higher bytes. For example Le(0x1234, 2) is {0x34,
// 0x12}, and Le(0x1234, 1) is {0x34}.
Bytes Le(std::uint64_t value, int width) {
    Bytes b;
    for (int i = 0; i < width; ++i) {
        b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return b;
}

// Sector data with some texture: runs for the RLE code, text, a few odd bytes.
Bytes SectorData(std::size_t sectors) {
    // Each 512-byte sector starts with 40 text bytes (index i % 40), then holds zeros up to byte
    // 500, then ends with 11 bytes of i * 7 cut to a byte. For example, i = 501 gives 3507 mod 256
    // = 179.
    Bytes data(sectors * 512, 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i % 512 < 40) {
            data[i] = static_cast<std::uint8_t>("seed sector of a tiny disk for the fuzzer"[i % 40]);
        } else if (i % 512 > 500) {
            data[i] = static_cast<std::uint8_t>(i * 7);
        }
    }
    return data;
}

// ---- pictures

Bytes TinyPng() {
    return MakePng(2, 2, 8, 2, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}});
}

Bytes TinyBmp() {
    return MakeBmp24(2, {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {9, 9, 9}}});
}

// A BMP with an info header of `bits` bits, `compression`, a palette of
// `colors` entries and the given pixel bytes.
Bytes Bmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
          std::uint32_t colors, const Bytes& extra, const Bytes& pixels) {
    // A 40-byte info header: nine 4-byte fields and two 2-byte fields (planes and bits). Width and
    // height go through uint32, so a negative height is stored as its two's complement.
    Bytes header =
        Concat({Le(40, 4), Le(static_cast<std::uint32_t>(width), 4),
                Le(static_cast<std::uint32_t>(height), 4), Le(1, 2), Le(bits, 2), Le(compression, 4),
                Le(pixels.size(), 4), Le(2835, 4), Le(2835, 4), Le(colors, 4), Le(0, 4)});
    Bytes palette;
    // Each palette entry is four bytes, the last one zero, with values that differ per index.
    for (std::uint32_t i = 0; i < colors; ++i) {
        Bytes entry{static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(255 - i * 30),
                    static_cast<std::uint8_t>(i * 90), 0};
        palette.insert(palette.end(), entry.begin(), entry.end());
    }
    // The pixel offset counts the 14-byte file header, the info header, the extra masks and the
    // palette. For "indexed8" this is 14 + 40 + 0 + 8 = 62, so the file size field is 62 + 8 = 70.
    const std::size_t offset = 14 + header.size() + extra.size() + palette.size();
    Bytes file = Concat({Bytes{'B', 'M'}, Le(offset + pixels.size(), 4), Le(0, 4), Le(offset, 4)});
    return Concat({file, header, extra, palette, pixels});
}

// An OS/2 core header BMP: 2 x 2, 8 bits, 3-byte palette entries.
Bytes CoreBmp() {
    // A 12-byte core header: its size, then 2-byte width, height, planes and bits. The two palette
    // entries are three bytes each, and the pixel offset is 14 + 12 + 6 = 32.
    Bytes header = Concat({Le(12, 4), Le(2, 2), Le(2, 2), Le(1, 2), Le(8, 2)});
    Bytes palette{0, 0, 0, 255, 255, 255};
    // Two rows of two 8-bit pixels, each padded to four bytes.
    Bytes pixels{0, 1, 0, 0, 1, 0, 0, 0};
    const std::size_t offset = 14 + header.size() + palette.size();
    return Concat(
        {Bytes{'B', 'M'}, Le(offset + pixels.size(), 4), Le(0, 4), Le(offset, 4), header, palette, pixels});
}

// A smooth pattern, row by row.
Bytes Jpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive) {
    // Sample values are i * 37 + line * 11, cut to a byte; MakeJpeg gets them row by row with
    // quality 75.
    const auto rowSize = static_cast<std::size_t>(width * components);
    Bytes pixels(rowSize * static_cast<std::size_t>(height));
    for (std::size_t line = 0; line < static_cast<std::size_t>(height); ++line) {
        for (std::size_t i = 0; i < rowSize; ++i) {
            pixels[line * rowSize + i] = static_cast<std::uint8_t>(i * 37 + line * 11);
        }
    }
    return MakeJpeg(width, height, components, space, pixels, 75, progressive);
}

// Each seed sends its decoder down another path: bit depths, palettes, transparency chunks, a
// negative height for top-down rows, RLE compressions 1 and 2, and bitfield masks (compression 3).
void Pictures() {
    Put("picture_png", "rgb", TinyPng());
    Put("picture_png", "grey", MakePng(3, 2, 8, 0, {{0, 128, 255}, {255, 128, 0}}));
    Put("picture_png", "grey-2bit", MakePng(4, 1, 2, 0, {{0x1B}}));
    Put("picture_png", "palette-trns",
        MakePng(2, 1, 8, 3, {{0, 1}}, {{"PLTE", {255, 0, 0, 0, 0, 255}}, {"tRNS", {128}}}));
    Put("picture_png", "palette-1bit", MakePng(8, 1, 1, 3, {{0xA5}}, {{"PLTE", {0, 0, 0, 255, 255, 255}}}));
    Put("picture_png", "rgba16", MakePng(1, 1, 16, 6, {{1, 2, 3, 4, 5, 6, 255, 255}}));
    Put("picture_png", "grey-alpha", MakePng(1, 1, 8, 4, {{7, 200}}));
    Put("picture_png", "rgb-trns", MakePng(1, 1, 8, 2, {{1, 2, 3}}, {{"tRNS", {0, 1, 0, 2, 0, 3}}}));

    Put("picture_bmp", "rgb24", TinyBmp());
    Put("picture_bmp", "indexed8", Bmp(3, 2, 8, 0, 2, {}, {0, 1, 0, 0, 1, 1, 0, 0}));
    Put("picture_bmp", "indexed4-topdown", Bmp(3, -2, 4, 0, 2, {}, {0x01, 0x00, 0, 0, 0x11, 0x00, 0, 0}));
    Put("picture_bmp", "indexed1", Bmp(9, 1, 1, 0, 2, {}, {0xA5, 0x80, 0, 0}));
    // Reading the bytes in pairs: a run of three pixels of index 1, then 0,0. Next comes 0,3 with
    // three literal indexes 0,1,1 and a pad byte, then 0,0 and finally 0,1.
    Put("picture_bmp", "rle8", Bmp(4, 2, 8, 1, 2, {}, {3, 1, 0, 0, 0, 3, 0, 1, 1, 0, 0, 0, 0, 1}));
    Put("picture_bmp", "rle4", Bmp(4, 2, 4, 2, 2, {}, {4, 0x01, 0, 0, 0, 2, 1, 0, 2, 0x10, 0, 1}));
    // The masks split 16 bits into 5, 6 and 5. The pixels 0xF81F and 0x07E0 are stored low byte
    // first.
    Put("picture_bmp", "bitfields16",
        Bmp(2, 1, 16, 3, 0, Concat({Le(0xF800, 4), Le(0x07E0, 4), Le(0x001F, 4)}), {0x1F, 0xF8, 0xE0, 0x07}));
    Put("picture_bmp", "rgb32", Bmp(1, 1, 32, 0, 0, {}, {1, 2, 3, 0}));
    Put("picture_bmp", "rgb16", Bmp(1, 1, 16, 0, 0, {}, {0xFF, 0x7F, 0, 0}));
    Put("picture_bmp", "core", CoreBmp());

    Put("picture_jpeg", "grey", Jpeg(8, 8, 1, JCS_GRAYSCALE, false));
    Put("picture_jpeg", "rgb", Jpeg(16, 8, 3, JCS_RGB, false));
    Put("picture_jpeg", "rgb-progressive", Jpeg(16, 16, 3, JCS_RGB, true));
    Put("picture_jpeg", "cmyk", Jpeg(8, 8, 4, JCS_CMYK, false));
}

// ---- image files

DriveInfo Drive(const char* type, std::uint64_t sectors) {
    // Every sector is marked used, with 512-byte sectors and a 1024-byte buffer. The drive type
    // decides whether the interface fields or the volume fields are filled.
    DriveInfo d;
    d.DRIVETYPE = type;
    d.DRIVETYPEICON = std::string(type) == kDriveTypePhysical ? kDrivePhysical : kDriveRemovable;
    d.BYTESPERSEC = 512;
    d.SECTORSTOTAL = sectors;
    d.SECTORSUSED = sectors;
    d.BUFFERSIZE = 1024;
    if (d.IsPhysical()) {
        d.INTERFACETYPE = "USB";
        d.MEDIATYPE = "Removable Media";
        d.VENDORNAME = "Vendor & Co";
        d.PRODUCTNAME = "Stick";
        d.SERIALNUMBER = "0001";
    } else {
        d.VOLUMENAME = "SEED";
        d.FILESYSTEMNAME = "FAT12";
        d.VOLUMESERIAL = 0x1234ABCD;
        d.FREEDISKSPACE = 512;
    }
    return d;
}

// One partition from byte 512 for three sectors, with one hidden sector before it. On the
// four-sector seed drives it fills everything after sector 0.
PartitionList Partitions() {
    PartitionList list;
    CPartitionInfo p;
    p.StartingOffset = 512;
    p.PartitionLength = 3 * 512;
    p.HiddenSectors = 1;
    p.PartitionType = 0x01;
    p.BootIndicator = 0x80;
    AddPartition(list, p);
    return list;
}

// Order matters: the compression method is set before OpenFile, and BeginWrite fills `buffer`,
// whose size sets the block length. The blocks are written, then EndWrite, then WriteInfo and
// CloseFile.
Bytes WriteImageFile(const std::string& name, const DriveInfo& drive, const PartitionList& partitions,
                     std::int32_t method, const std::string& description) {
    const fs::path path = g_work / name;
    CImageFile image;
    image.SetFileName(path.string());
    image.SetCompressionMethod(method);
    Check(image.OpenFile(platform::File::WriteAccess) == 0, "create " + name);
    Bytes buffer;
    Check(image.BeginWrite(&drive, &partitions, &buffer) == 0, "begin " + name);
    const Bytes data = SectorData(drive.SECTORSTOTAL);
    // Each block is the buffer's size, except the last, which is cut to what remains of the data.
    for (std::size_t done = 0; done < data.size(); done += buffer.size()) {
        const std::size_t length = std::min(buffer.size(), data.size() - done);
        std::size_t written = 0;
        Check(image.WriteBlock(data.data() + done, length, written) == 0, "write " + name);
    }
    image.FileInfo().Description = description;
    Check(image.EndWrite() == 0, "end " + name);
    // Set again after EndWrite, so that WriteInfo writes this description together with the fixed
    // creation time.
    image.FileInfo().Description = description;
    image.FileInfo().CreationTime = 1700000000; // the same seeds on every run
    Check(image.WriteInfo() == 0 && image.CloseFile() == 0, "finish " + name);
    return Slurp(path);
}

// A self-extracting file without a real stub: a few stand-in bytes, an RLE
// data region, the three sections, a PNG and a BMP picture, the wizard
// settings with short texts, the trailer.
Bytes SelfExtractingFile() {
    // The pictures go into the work folder because the settings name them by path. The stub is
    // written first, the RLE region after it from offset stub.size(), and the sections, settings
    // and trailer are then appended in that order.
    const fs::path path = g_work / "seed.exe";
    const std::string png = (g_work / "welcome.png").string();
    const std::string bmp = (g_work / "about.bmp").string();
    const Bytes pngBytes = TinyPng();
    const Bytes bmpBytes = TinyBmp();
    std::ofstream(png, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pngBytes.data()), static_cast<std::streamsize>(pngBytes.size()));
    std::ofstream(bmp, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bmpBytes.data()), static_cast<std::streamsize>(bmpBytes.size()));

    ImageContainer c;
    c.drive = Drive(kDriveTypeRemovable, 4);
    c.partitions = Partitions();
    c.trailer.Kind = kImageSelfExtracting;
    c.trailer.Version = ImageTrailer::kVersion;
    c.trailer.Signature = ImageTrailer::kSignature;
    // The literal is split so that the \x7f escape cannot take the following E as one more hex
    // digit.
    const std::string stub = "\x7f"
                             "ELF stand-in stub";
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(stub.data(), static_cast<std::streamsize>(stub.size()));
    }
    c.trailer.Stub = {0, stub.size()};
    CRLE rle;
    Check(rle.Open(path.string(), CCompression::kCodecWrite) == 0 && rle.SetPosition(stub.size()) == 0,
          "rle open");
    const Bytes data = SectorData(4);
    // Two 1024-byte writes cover the four sectors, 2048 bytes. The data region then runs from the
    // end of the stub to the file's size after Close.
    Check(rle.Write(data.data(), 1024) == 0 && rle.Write(data.data() + 1024, 1024) == 0 && rle.Close() == 0,
          "rle write");
    const auto end = static_cast<std::uint64_t>(fs::file_size(path));
    c.trailer.Data = {stub.size(), end};
    c.file.CompressionAlgorithm = "RLE";
    c.file.CompressionLevel = 1;
    c.file.CompressedSize = end - stub.size();
    c.file.CompressionRatio = 12.5f;
    c.file.Description = "seed\r\nwith two lines";
    c.file.UncompressedSize = data.size();
    c.file.CreationTime = 1700000000;
    // The checksum covers the uncompressed sector data, not the RLE bytes.
    Crc32 crc;
    crc.Update(data.data(), data.size());
    c.file.Crc32 = crc.Value();

    platform::File file;
    Check(file.Open(path.string(), platform::File::ReadAccess | platform::File::WriteAccess,
                    platform::File::Disposition::OpenExisting),
          "open exe");
    CErrorInfo error;
    Check(AppendContainerInfo(file, path.string(), c, error) == 0, "exe sections");
    CSelfExeSettings s;
    s.WINDOWS_CUSTOMPICTURE = 1;
    s.WINDOWS_PICTUREPATH = png;
    s.ABOUTBOX_CUSTOMPICTURE = 1;
    s.ABOUTBOX_PICTUREPATH = bmp;
    s.LOGICALDRIVES = 0;
    s.UPDATEWINDOW_DISPLAYWINDOW = 1;
    s.WELCOMEWINDOW_WINDOWTEXT = "Welcome #DESCRIPTION#";
    s.LICENSEWINDOW_WINDOWTEXT = "Short licence.\r\nSecond line & <more>.";
    s.UPDATEWINDOW_WINDOWTEXT = "Update?";
    s.MAINWINDOW_WINDOWTEXT = "Pick a drive.";
    s.ABOUTBOX_WINDOWTEXT = "About.";
    s.SESSIONRESTART = 3;
    // WriteEmbeddedSettings records where the settings section lies in c.trailer.SelfExeSettings.
    // That is why the trailer is appended only after it.
    Check(WriteEmbeddedSettings(file, path.string(), s, c.trailer.SelfExeSettings, error) == 0,
          "exe settings");
    Check(AppendImageTrailer(file, path.string(), c.trailer, error) == 0 && file.Close(), "exe trailer");
    return Slurp(path);
}

// The "used" drive marks only 2 of its 4 sectors used and sets IgnoreUnusedSpace, so only those
// sectors are meant to be read.
void Images() {
    const DriveInfo removable = Drive(kDriveTypeRemovable, 4);
    const DriveInfo physical = Drive(kDriveTypePhysical, 4);
    Put("image_ifu", "removable", WriteImageFile("a.ifu", removable, {}, 1, "plain"));
    Put("image_ifu", "physical", WriteImageFile("b.ifu", physical, Partitions(), 1, "disk & <partitions>"));
    DriveInfo used = physical;
    used.SECTORSUSED = 2;
    used.IgnoreUnusedSpace = 1;
    Put("image_ifu", "used-only", WriteImageFile("c.ifu", used, Partitions(), 1, ""));
    Put("image_ifc", "rle", WriteImageFile("a.ifc", removable, Partitions(), 1, "rle"));
    Put("image_ifc", "bzip2", WriteImageFile("b.ifc", physical, Partitions(), 0, "bzip2"));
    Put("image_ifc", "rle-used-only", WriteImageFile("c.ifc", used, Partitions(), 1, ""));
    Put("image_exe", "pictures", SelfExtractingFile());
    // A container read as a raw image when its name says so.
    Put("image_ifu", "as-ifc", WriteImageFile("d.ifc", removable, {}, 1, "kind from the trailer"));

    // Raw images: two bytes of zero sectors to append, then the first sectors.
    auto raw = [](std::uint16_t tailSectors, const Bytes& head) {
        // The two leading bytes are read by the image_img target as the count of zero sectors to
        // append.
        return Concat({Le(tailSectors, 2), head});
    };
    // Partition entries are 16 bytes from byte 446. The first starts at sector 63 with 1000
    // sectors, and the second starts at 1063 = 63 + 1000, right after it, with 900 sectors. The
    // disk is 3 + 2045 = 2048 sectors long, so the second ends at 1963, inside it.
    Bytes mbr(1536, 0);
    mbr[446] = 0x80;
    mbr[446 + 4] = 0x0C;
    PutLe32(&mbr[446 + 8], 63);
    PutLe32(&mbr[446 + 12], 1000);
    mbr[462 + 4] = 0x83;
    PutLe32(&mbr[462 + 8], 1063);
    PutLe32(&mbr[462 + 12], 900);
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    Put("image_img", "mbr", raw(2045, mbr));
    // Fields are placed at bytes 3, 39 and 43; the 19 bytes at 43 are an 11-byte label followed by
    // an 8-byte name. The file is 3 + 2877 = 2880 sectors long.
    Bytes fat12(1536, 0);
    std::memcpy(&fat12[3], "MSDOS5.0", 8);
    PutLe32(&fat12[39], 0xCAFEF00D);
    std::memcpy(&fat12[43], "FLOPPY     FAT12   ", 19);
    fat12[510] = 0x55;
    fat12[511] = 0xAA;
    Put("image_img", "floppy", raw(2877, fat12));
    Bytes fat32(1536, 0);
    PutLe32(&fat32[67], 0x01020304);
    std::memcpy(&fat32[71], "BIGSTICK   FAT32   ", 19);
    fat32[510] = 0x55;
    fat32[511] = 0xAA;
    fat32[446] = 0x12; // not an MBR: a boot indicator no table has
    // 3 head sectors and 4000 appended ones make 4003 sectors.
    Put("image_img", "fat32", raw(4000, fat32));
    // Only two sectors of head, so with the 100-sector tail the file is 102 sectors long.
    Bytes ntfs(1024, 0);
    std::memcpy(&ntfs[3], "NTFS    ", 8);
    ntfs[510] = 0x55;
    ntfs[511] = 0xAA;
    ntfs[446] = 0x01;
    Put("image_img", "ntfs", raw(100, ntfs));
    Bytes ext2(1536, 0);
    // Values go into the block starting at byte 1024, at 12, 24, 56 and 120 bytes into it. The two
    // bytes at 1080 read 0xEF53 little-endian.
    PutLe32(&ext2[1036], 100);
    PutLe32(&ext2[1048], 2);
    ext2[1080] = 0x53;
    ext2[1081] = 0xEF;
    std::memcpy(&ext2[1144], "linuxroot", 9);
    Put("image_img", "ext2", raw(700, ext2));
    // Three bytes and no tail: a file shorter than one sector.
    Put("image_img", "tiny", raw(0, Bytes{1, 2, 3}));
}

// ---- codec streams and blocks

void Codecs() {
    // Three sectors, 1536 bytes. Removing the old file first makes the codec start from no file.
    // The stream is written as 1024 bytes, then 512, then a zero-length write.
    const Bytes data = SectorData(3);
    const std::string rlePath = (g_work / "stream.rle").string();
    fs::remove(rlePath);
    CRLE rle;
    Check(rle.Open(rlePath, CCompression::kCodecWrite) == 0 && rle.SetPosition(0) == 0, "rle");
    Check(rle.Write(data.data(), 1024) == 0 && rle.Write(data.data() + 1024, 512) == 0 &&
              rle.Write(data.data(), 0) == 0 && rle.Close() == 0,
          "rle write");
    // rle_stream adds 1 to the first two bytes, so 1023 gives requests of 1024 bytes.
    Put("rle_stream", "blocks", Concat({Le(1023, 2), Slurp(rlePath)}));

    const std::string bzPath = (g_work / "stream.bz2").string();
    fs::remove(bzPath);
    CBZip2 bz;
    bz.SetLevel(1);
    Check(bz.Open(bzPath, CCompression::kCodecWrite) == 0 && bz.SetPosition(0) == 0, "bzip2");
    Check(bz.Write(data.data(), data.size()) == 0 && bz.Close() == 0, "bzip2 write");
    Put("bzip2_stream", "sectors", Slurp(bzPath));
    fs::remove(bzPath);
    // Opening and closing without a write gives the stream of no data.
    Check(bz.Open(bzPath, CCompression::kCodecWrite) == 0 && bz.Close() == 0, "bzip2 empty");
    Put("bzip2_stream", "empty", Slurp(bzPath));

    // Streams of the parallel writer: one block, and several blocks of a
    // level-9 stream cut to size by the first stage (long runs), plus an empty one.
    auto parallel = [](const Bytes& plain) {
        Bytes out;
        // The sink appends every piece the writer hands over and returns true to let it go on.
        bzip2::ParallelWriter writer([&out](const std::uint8_t* p, std::size_t n) {
            out.insert(out.end(), p, p + n);
            return true;
        });
        Check(writer.Write(plain.data(), plain.size()) == 0 && writer.Close() == 0, "parallel bzip2");
        return out;
    };
    // libbz2 ends a block wherever it is flushed: a level-1 stream of three small
    // blocks (the level bounds what a decoder sets aside for each block).
    auto flushed = [](const std::vector<std::string>& pieces) {
        bz_stream bz{};
        // libbz2 parameters: 100k block size 1, verbosity 0, work factor 30. The output buffer is
        // a fixed 4096 bytes; the final resize keeps only what was produced.
        Check(BZ2_bzCompressInit(&bz, 1, 0, 30) == BZ_OK, "libbz2");
        Bytes out(4096);
        bz.next_out = reinterpret_cast<char*>(out.data());
        bz.avail_out = static_cast<unsigned>(out.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            bz.next_in = const_cast<char*>(pieces[i].data());
            bz.avail_in = static_cast<unsigned>(pieces[i].size());
            // Each piece but the last ends with BZ_FLUSH, which closes a block, and the last with
            // BZ_FINISH. The inner loop repeats while libbz2 reports more output pending.
            const int action = i + 1 < pieces.size() ? BZ_FLUSH : BZ_FINISH;
            int r = 0;
            do {
                r = BZ2_bzCompress(&bz, action);
            } while (r == BZ_FLUSH_OK || r == BZ_FINISH_OK);
            Check(r == BZ_RUN_OK || r == BZ_STREAM_END, "libbz2 flush");
        }
        out.resize(out.size() - bz.avail_out);
        BZ2_bzCompressEnd(&bz);
        return out;
    };
    const Bytes blocks = flushed({"first block aaaaaaaaaaaaaaaaa", "second block 0123456789", "third"});
    Put("bzip2_parallel", "three-blocks", blocks);
    Put("bzip2_stream", "three-blocks", blocks);
    const Bytes small = parallel(data);
    Put("bzip2_parallel", "sectors", small);
    Put("bzip2_parallel", "empty", parallel({}));
    // Blocks from their magic on (after the "BZh9" header), led by the level.
    Put("bzip2_block", "sectors", Concat({Bytes{8}, Bytes(small.begin() + 4, small.end())}));
    Put("bzip2_stream", "parallel-writer", small);

    // The length prefix gives rle_coding an output capacity equal to the plain size, so decoding
    // fills it exactly. encoded is cut to what RleEncode returned.
    auto block = [](const Bytes& plain) {
        Bytes encoded(RleEncodeBound(plain.size()));
        encoded.resize(RleEncode(plain.data(), plain.size(), encoded.data()));
        return Concat({Le(plain.size(), 2), encoded});
    };
    Put("rle_coding", "sectors", block(data));
    Put("rle_coding", "runs", block(Bytes{1, 1, 1, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5}));
    Bytes zeros(300, 0);
    Put("rle_coding", "long-run", block(zeros));
}

// ---- partition tables

// One master boot record entry at `index` of the table in `sector`, which gets
// the 0x55AA signature.
void MbrEntry(Bytes& disk, std::size_t sector, int index, std::uint8_t boot, std::uint8_t type,
              std::uint32_t start, std::uint32_t count) {
    // The entry lies at sector * 512 + 446 + 16 * index; for example sector 2, index 1 is byte
    // 1486. The signature is rewritten on each call, which is harmless.
    std::uint8_t* e = &disk[sector * 512 + 446 + 16 * static_cast<std::size_t>(index)];
    e[0] = boot;
    e[4] = type;
    PutLe32(e + 8, start);
    PutLe32(e + 12, count);
    disk[sector * 512 + 510] = 0x55;
    disk[sector * 512 + 511] = 0xAA;
}

// A disk of `sectors` sectors with a protective master boot record and a GUID
// partition table of four entries (two used) at sector `lba`, its entries in the
// sector after it (or before it, for the backup copy in the last sector).
void GptCopy(Bytes& disk, std::uint64_t sectors, std::uint64_t lba, std::uint64_t alternate,
             std::uint64_t entriesLba) {
    // Each 128-byte entry holds a type GUID at 0, a unique GUID starting at 16, and first and last
    // sectors at 32 and 40. The entries start at sector 4..4 and 5..sectors-3; on 64 sectors the
    // second is 5..61.
    static constexpr std::uint8_t kBasicData[16] = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                                    0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};
    static constexpr std::uint8_t kLinuxData[16] = {0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84, 0x72, 0x47,
                                                    0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4};
    std::uint8_t* entries = &disk[entriesLba * 512];
    std::memcpy(entries, kBasicData, 16);
    entries[16] = 1;
    PutLe64(entries + 32, 4);
    PutLe64(entries + 40, 4);
    std::memcpy(entries + 128, kLinuxData, 16);
    entries[128 + 16] = 2;
    PutLe64(entries + 128 + 32, 5);
    PutLe64(entries + 128 + 40, sectors - 3);
    std::uint8_t* h = &disk[lba * 512];
    std::memcpy(h, "EFI PART", 8);
    PutLe32(h + 8, 0x00010000);
    PutLe32(h + 12, 92);
    PutLe64(h + 24, lba);
    PutLe64(h + 32, alternate);
    PutLe64(h + 40, 4);
    PutLe64(h + 48, sectors - 3);
    PutLe64(h + 72, entriesLba);
    PutLe32(h + 80, 4);
    PutLe32(h + 84, 128);
    // The entries checksum goes into the header before the header checksum is taken over 92 bytes.
    // Its own field at 16 is still zero at that point because the disk was zero-filled.
    PutLe32(h + 88, Crc32::Of(entries, 4 * 128));
    PutLe32(h + 16, Crc32::Of(h, 92));
}

void PartitionTables() {
    // Seeds: two bytes of zero 512-byte units to append, a byte whose lowest bit
    // selects 4096-byte sectors, then the disk's first bytes.
    auto seed = [](std::uint16_t tail, std::uint8_t flags, const Bytes& disk) {
        return Concat({Le(tail, 2), Bytes{flags}, disk});
    };
    // Two primary partitions, the second extended with a chain of two boot
    // records, each holding one logical partition.
    Bytes chain(8 * 512, 0);
    MbrEntry(chain, 0, 0, 0x80, 0x01, 1, 1);
    MbrEntry(chain, 0, 1, 0x00, 0x05, 2, 6);
    MbrEntry(chain, 2, 0, 0x00, 0x06, 1, 1);
    MbrEntry(chain, 2, 1, 0x00, 0x05, 2, 2);
    MbrEntry(chain, 4, 0, 0x00, 0x83, 1, 1);
    Put("partition_table", "mbr-chain", seed(8, 0, chain));
    Bytes primary(512, 0);
    // The second partition starts at 6144 = 2048 + 4096, where the first ends, in slot 2, leaving
    // slot 1 empty. With 1 + 8191 = 8192 sectors, it ends exactly at the disk's end.
    MbrEntry(primary, 0, 0, 0x80, 0x0C, 2048, 4096);
    MbrEntry(primary, 0, 2, 0x00, 0x07, 6144, 2048);
    Put("partition_table", "mbr", seed(8191, 0, primary));
    // A GUID partition table on a disk of 64 sectors (the rest zeros).
    Bytes gpt(3 * 512, 0);
    // Three sectors plus 61 appended make 64; the protective entry covers 1..63.
    MbrEntry(gpt, 0, 0, 0x00, 0xEE, 1, 63);
    GptCopy(gpt, 64, 1, 63, 2);
    Put("partition_table", "gpt", seed(61, 0, gpt));
    // Both copies on a disk of 8 sectors, the primary header without its signature.
    Bytes backup(8 * 512, 0);
    MbrEntry(backup, 0, 0, 0x00, 0xEE, 1, 7);
    GptCopy(backup, 8, 1, 7, 2);
    // The backup header sits in sector 7, the last one, with its entries in sector 6, and points
    // back to sector 1.
    GptCopy(backup, 8, 7, 1, 6);
    // Byte 512 is the first signature byte of the primary header, so only the backup copy still
    // carries its signature.
    backup[512] ^= 0xFF; // no "EFI PART" signature
    Put("partition_table", "gpt-backup", seed(0, 0, backup));
}

// ---- settings

void Settings() {
    CSelfExeSettings defaults;
    const std::string text = defaults.SettingsFileText();
    Put("settings_file", "defaults", Bytes(text.begin(), text.end()));
    // Non-default values across several fields, with picture paths that point to no file.
    CSelfExeSettings s;
    s.WINDOWS_CUSTOMPICTURE = 1;
    s.WINDOWS_PICTUREPATH = "/nonexistent/welcome.png";
    s.ABOUTBOX_PICTUREPATH = "/nonexistent/about.BMP";
    s.LICENSEWINDOW_WINDOWTEXT = "Short & sweet <licence>.\r\n\r\nEnd.";
    s.WINVERFAILEXECUTE = 0x60;
    s.EXECUTIONLEVEL = 2;
    s.SESSIONRESTART = 9;
    s.FLOPPYFORMATDISK = -1;
    const std::string custom = s.SettingsFileText();
    Put("settings_file", "custom", Bytes(custom.begin(), custom.end()));

    // The embedded section after its two pictures, as a self-extracting file
    // holds it: the file without its trailer, so that the section ends the input.
    const Bytes exe = SelfExtractingFile();
    // Cutting kSize bytes off the end removes the trailer, so the settings section ends the input.
    Put("embedded_settings", "pictures", Bytes(exe.begin(), exe.end() - ImageTrailer::kSize));
}

} // namespace

// Returns 2 on wrong usage and 1 when any step throws; the work folder is left behind in that
// case. The string table is installed first, so that errors from the program's writers carry text.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    CStringTable::Install(DravelonStringTable());
    try {
        g_out = argv[1];
        // The process id in the name keeps parallel runs from sharing a work folder.
        g_work = fs::temp_directory_path() / ("dravelon-corpus-" + std::to_string(::getpid()));
        fs::create_directories(g_work);
        Pictures();
        Images();
        Codecs();
        PartitionTables();
        Settings();
        fs::remove_all(g_work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_make_corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
