// SPDX-License-Identifier: GPL-3.0-or-later
// Image files of every kind, read through CImageFile from a file on disk as the
// program opens them: the kind comes from the name's extension (and, for
// containers, from the trailer), the facts are read, and the data region is
// streamed block by block as the imaging workers do. A container file that
// reads is then re-described in place, as changing its description does, and
// must read back with the same facts.
#include "fuzzsupport.h"

#include "core/image/imagefile.h"

#include <algorithm>
#include <vector>

namespace {

// The most data one input may deliver. A tiny bzip2 stream can stand for
// gigabytes of zeros, and a raw image for as much as its file holds; the
// reading loop is the same after the first blocks.
constexpr std::uint64_t kMaxDataBytes = 16u << 20;
// Raw images: how far the first input bytes may extend the file (in sectors),
// so that the floppy sizes and large disks are reachable with small inputs.
constexpr std::uint64_t kMaxRawTailSectors = 8192;

constexpr unsigned kRead = platform::File::ReadAccess;
constexpr unsigned kReadWrite = platform::File::ReadAccess | platform::File::WriteAccess;

bool IsContainer(const CImageFile& image) {
    return image.Kind() != kImageRaw;
}

enum class Expect { Any, Readable };

// Opens the file and reads its facts. False when the file is refused, which
// must come with a text (and must not happen to a file expected readable).
bool OpenAndReadInfo(CImageFile& image, const std::string& path, unsigned access,
                     Expect expect = Expect::Any) {
    image.SetFileName(path);
    FUZZ_CHECK_OK(image.OpenFile(access), image.Error().Text);
    if (expect == Expect::Readable) {
        FUZZ_CHECK_OK(image.ReadInfo(), image.Error().Text);
    } else if (image.ReadInfo() != 0) {
        FUZZ_CHECK(!image.Error().Text.empty());
        return false;
    }
    const DriveInfo& d = image.Info();
    FUZZ_CHECK(d.BYTESPERSEC != 0);
    FUZZ_CHECK(image.Kind() <= kImageSelfExtracting);
    FUZZ_CHECK(d.Formatter.FloppyFlag == (d.IsFloppy() ? 1u : 0u));
    if (image.Kind() == kImageRaw) {
        // Derived from the file itself: the used part lies inside it.
        FUZZ_CHECK(d.SECTORSUSED <= d.SECTORSTOTAL && d.BUFFERSIZE % 512 == 0 && d.BUFFERSIZE > 0);
    }
    return true;
}

// The loop of the workers that read an image: while sectors are missing, ask
// for a block, shortened to what is still missing.
void ReadData(CImageFile& image) {
    std::vector<std::uint8_t> buffer;
    if (image.BeginRead(&buffer) != 0) {
        FUZZ_CHECK(!image.Error().Text.empty());
        return;
    }
    FUZZ_CHECK(!buffer.empty());
    const std::uint64_t bps = image.Info().BYTESPERSEC;
    const std::uint64_t total = SectorsToProcess(image.Info()) * bps;
    while (image.Progress().BytesDone() / bps < total / bps && image.Progress().BytesDone() < kMaxDataBytes) {
        const std::uint64_t done = image.Progress().BytesDone();
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done));
        std::size_t got = 0;
        if (image.ReadBlock(buffer.data(), length, got) != 0) {
            FUZZ_CHECK(!image.Error().Text.empty());
            return;
        }
        FUZZ_CHECK(got <= length);
        FUZZ_CHECK(got > 0 || length == 0);
        if (length == 0) {
            return;
        }
    }
}

// What re-describing a file keeps: the stub of a self-extracting file, the
// data region and every fact of it. Not compared: the ratio, stored with six
// decimals, and the compression facts of an uncompressed file, which its
// sections do not carry.
void CheckSameFacts(const CImageFile& before, const CImageFile& after) {
    FUZZ_CHECK(before.Kind() == after.Kind());
    if (before.Kind() == kImageSelfExtracting) {
        FUZZ_CHECK(before.Trailer().Stub == after.Trailer().Stub);
    }
    FUZZ_CHECK(before.Trailer().Data == after.Trailer().Data);
    FUZZ_CHECK(before.Info().BYTESPERSEC == after.Info().BYTESPERSEC);
    FUZZ_CHECK(before.Info().SECTORSTOTAL == after.Info().SECTORSTOTAL);
    FUZZ_CHECK(before.Info().SECTORSUSED == after.Info().SECTORSUSED);
    FUZZ_CHECK(before.Info().BUFFERSIZE == after.Info().BUFFERSIZE);
    FUZZ_CHECK(before.Info().DRIVETYPE == after.Info().DRIVETYPE);
    FUZZ_CHECK(before.Info().IgnoreUnusedSpace == after.Info().IgnoreUnusedSpace);
    FUZZ_CHECK(before.Partitions() == after.Partitions());
    ImageFileInfo a = before.FileInfo();
    ImageFileInfo b = after.FileInfo();
    a.CompressionRatio = b.CompressionRatio = 0;
    if (before.Kind() == kImageUncompressed) {
        a.CompressionAlgorithm = b.CompressionAlgorithm;
        a.CompressionLevel = b.CompressionLevel;
        a.CompressedSize = b.CompressedSize;
    }
    FUZZ_CHECK(a == b);
    FUZZ_CHECK(before.Settings() == after.Settings());
}

// Changes nothing and writes the sections again, as a description change does.
// A file that was read whole must stay readable: the sections are cut off
// before the new ones are written. Refused are only files that hold more
// after their data than the rewrite writes again.
bool Rewrite(const std::string& path) {
    CImageFile image;
    if (!OpenAndReadInfo(image, path, kReadWrite)) {
        FUZZ_CHECK(image.Error().Text.find("overlap or leave gaps") != std::string::npos);
        return false;
    }
    if (image.TruncateForRewrite() != 0) {
        FUZZ_CHECK(!image.Error().Text.empty());
        return false;
    }
    FUZZ_CHECK_OK(image.WriteInfo(), image.Error().Text);
    FUZZ_CHECK_OK(image.CloseFile(), image.Error().Text);
    return true;
}

int ReadImageFile(fuzz::Input input, const char* extension) {
    std::uint64_t tail = 0;
    if (std::string_view(extension) == ".img") {
        tail = fuzz::TakeLe(input, 2) % (kMaxRawTailSectors + 1) * 512;
    }
    const std::string path = fuzz::WriteScratchFile(std::string("image") + extension, input, tail);
    CImageFile image;
    if (!OpenAndReadInfo(image, path, kRead)) {
        return 0;
    }
    ReadData(image);
    FUZZ_CHECK_OK(image.CloseFile(), image.Error().Text);
    if (!IsContainer(image)) {
        return 0;
    }

    if (!Rewrite(path)) {
        return 0;
    }
    CImageFile once;
    OpenAndReadInfo(once, path, kRead, Expect::Readable);
    CheckSameFacts(image, once);
    // A second round changes nothing at all.
    FUZZ_CHECK(Rewrite(path));
    CImageFile twice;
    OpenAndReadInfo(twice, path, kRead, Expect::Readable);
    FUZZ_CHECK(once.Info() == twice.Info());
    FUZZ_CHECK(once.FileInfo() == twice.FileInfo());
    FUZZ_CHECK(once.Trailer() == twice.Trailer());
    return 0;
}

} // namespace

// A raw image (".img"). The first two input bytes extend the file by that
// many zero sectors (modulo 8193), the rest is the file's start.
DRAVELON_FUZZ_TARGET(image_img) {
    return ReadImageFile({data, size}, ".img");
}

DRAVELON_FUZZ_TARGET(image_ifu) {
    return ReadImageFile({data, size}, ".ifu");
}

DRAVELON_FUZZ_TARGET(image_ifc) {
    return ReadImageFile({data, size}, ".ifc");
}

DRAVELON_FUZZ_TARGET(image_exe) {
    return ReadImageFile({data, size}, ".exe");
}
