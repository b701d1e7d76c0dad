// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/legacy/legacyimage.h"

#include "core/codec/bzip2.h"
#include "core/image/imagefile.h"
#include "core/legacy/legacytrailer.h"
#include "core/legacy/legacyvolume.h"
#include "platform/file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Every floppy is taken as 512-byte sectors on two sides.
constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kSides = 2;
// Searched for in a program-form file to find where its compressed stream begins.
constexpr std::array<std::uint8_t, 7> kStreamMarker = {0x42, 0x5A, 0x68, 0x39, 0x31, 0x41, 0x59};

// Compares only the last ending.size() characters, folding ASCII A to Z only, so ".EXE" matches
// ".exe" while all other bytes must be equal.
bool EndsWithNoCase(const std::string& path, std::string_view ending) {
    if (path.size() < ending.size()) {
        return false;
    }
    return std::equal(ending.begin(), ending.end(), path.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) {
                          const auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                          };
                          return lower(a) == lower(b);
                      });
}

std::uint32_t ErrnoCode(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}

// Reads `size` bytes at `offset`, however many calls it takes; false on a
// failure or an early end.
bool ReadExactly(platform::File& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t got = file.ReadAt(offset + done, buffer + done, size - done);
        // An end of file (0) counts as failure too, so the buffer is never left partly unfilled.
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

// Only the name decides the form; a name with neither ending, including one with no extension, is
// taken as compressed.
LegacyForm LegacyFormOf(const std::string& path) {
    if (EndsWithNoCase(path, ".exe")) {
        return LegacyForm::Program;
    }
    if (EndsWithNoCase(path, ".img")) {
        return LegacyForm::Raw;
    }
    return LegacyForm::Compressed;
}

std::size_t LegacyStreamStart(std::span<const std::uint8_t> head) {
    const auto found = std::search(head.begin(), head.end(), kStreamMarker.begin(), kStreamMarker.end());
    // std::search returns end when the marker is absent, so the result is then head.size().
    return static_cast<std::size_t>(found - head.begin());
}

int CLegacyImage::Fail(int result, std::uint32_t code, Msg message, const std::string& path) {
    m_error.SetError(code, message, path);
    return result;
}

int CLegacyImage::Load(const std::string& path) {
    // Clearing first means a failed Load never leaves the previous file's drive facts, description
    // or data behind.
    m_drive.Reset();
    m_description.clear();
    m_data.clear();

    platform::File file;
    if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        return Fail(-1, ErrnoCode(file), Msg::OpenFailed, path);
    }
    const std::int64_t size = file.Size();
    if (size < 0) {
        return Fail(-2, ErrnoCode(file), Msg::ReadFromFailed, path);
    }
    std::string text(kLegacyTrailerSize, '\0');
    // The trailer is the file's last kLegacyTrailerSize bytes; a smaller file fails as a read
    // error (-2).
    if (static_cast<std::uint64_t>(size) < kLegacyTrailerSize ||
        !ReadExactly(file, static_cast<std::uint64_t>(size) - kLegacyTrailerSize,
                     reinterpret_cast<std::uint8_t*>(text.data()), text.size())) {
        return Fail(-2, ErrnoCode(file), Msg::ReadFromFailed, path);
    }
    const std::optional<LegacyTrailer> trailer = ParseLegacyTrailer(text);
    if (!trailer) {
        return Fail(-3, 0, Msg::LegacyNotSupported, path);
    }
    // Both geometry tags must be present and nonzero.
    if (!trailer->SectorsPerTrack || !trailer->Tracks || *trailer->SectorsPerTrack == 0 ||
        *trailer->Tracks == 0) {
        return Fail(-4, 0, Msg::LegacyNoGeometry, path);
    }
    // Widened to 64 bits before multiplying; e.g. 18 sectors per track and 80 tracks give 18*80*2
    // = 2880 sectors, 1474560 bytes, within kLegacyMaxData.
    const std::uint64_t sectors = std::uint64_t{*trailer->SectorsPerTrack} * *trailer->Tracks * kSides;
    if (sectors * kSectorSize > kLegacyMaxData) {
        m_error.SetError(0, Msg::LegacyTooLarge, path, *trailer->Tracks, *trailer->SectorsPerTrack);
        return -5;
    }

    const LegacyForm form = LegacyFormOf(path);
    std::uint64_t streamStart = 0;
    // Only the program form searches for its stream, in its first kLegacyProgramSearch bytes or
    // the whole file when shorter; the other forms start at 0.
    if (form == LegacyForm::Program) {
        std::vector<std::uint8_t> head(static_cast<std::size_t>(
            std::min<std::uint64_t>(kLegacyProgramSearch, static_cast<std::uint64_t>(size))));
        if (!ReadExactly(file, 0, head.data(), head.size())) {
            return Fail(-2, ErrnoCode(file), Msg::ReadFromFailed, path);
        }
        streamStart = LegacyStreamStart(head);
    }
    // Closed here because ReadData opens the file again itself or through the codec.
    if (!file.Close()) {
        return Fail(-6, ErrnoCode(file), Msg::CloseFailed, path);
    }
    // Sizing m_data first gives ReadData the exact byte count the file must match.
    m_data.resize(static_cast<std::size_t>(sectors * kSectorSize));
    if (const int rc = ReadData(path, form, static_cast<std::uint64_t>(size), streamStart); rc != 0) {
        // Emptied again so Data() is empty after any failed Load.
        m_data.clear();
        return rc;
    }

    m_description = trailer->Description;
    m_drive.BYTESPERSEC = kSectorSize;
    m_drive.SECTORSTOTAL = m_drive.SECTORSUSED = sectors;
    // One track's bytes, which WriteTo uses as its block size.
    m_drive.BUFFERSIZE = *trailer->SectorsPerTrack * kSectorSize;
    m_drive.GeomSectorsPerTrack = *trailer->SectorsPerTrack;
    m_drive.GeomHeads = kSides;
    m_drive.DRIVETYPE = kDriveTypeFloppy;
    m_drive.DRIVETYPEICON = kDriveFloppy;
    m_drive.UpdateFloppyFlag();
    // The trailer's free bytes default to 0 when it has no FreeBytes tag.
    DeriveLegacyVolumeFacts(m_data, trailer->FreeBytes.value_or(0), m_drive);
    return 0;
}

int CLegacyImage::ReadData(const std::string& path, LegacyForm form, std::uint64_t fileSize,
                           std::uint64_t streamStart) {
    const std::uint64_t wanted = m_data.size();
    if (form == LegacyForm::Raw) {
        // The raw form is the sectors followed by the trailer: 1474560 + 1024 = 1475584 bytes for
        // the floppy above; any other length fails with -7.
        const std::uint64_t held = fileSize - kLegacyTrailerSize;
        if (held != wanted) {
            m_error.SetError(0, Msg::LegacySizeDiffers, path, held, wanted);
            return -7;
        }
        platform::File file;
        if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
            return Fail(-1, ErrnoCode(file), Msg::OpenFailed, path);
        }
        if (!ReadExactly(file, 0, m_data.data(), m_data.size())) {
            return Fail(-2, ErrnoCode(file), Msg::ReadFromFailed, path);
        }
        if (!file.Close()) {
            return Fail(-6, ErrnoCode(file), Msg::CloseFailed, path);
        }
        return 0;
    }

    // One byte more than the floppy holds shows a stream that runs on.
    std::vector<std::uint8_t> buffer(m_data.size() + 1);
    CBZip2 codec;
    codec.SetThreads(1);
    std::size_t held = 0;
    // Each step runs only while rc is 0, so the first failure is carried to the handling below.
    int rc = codec.Open(path, CCompression::kCodecRead);
    if (rc == 0) {
        rc = codec.SetPosition(streamStart);
    }
    // Read may return fewer bytes than asked, so it loops until the buffer is full or a successful
    // read returns 0 bytes at the stream's end.
    while (rc == 0 && held < buffer.size()) {
        std::size_t got = 0;
        rc = codec.Read(buffer.data() + held, buffer.size() - held, got);
        if (rc == 0 && got == 0) {
            break;
        }
        held += got;
    }
    if (rc != 0) {
        // The codec's error is copied before Close is called.
        m_error = codec.Error();
        codec.Close();
        return -8;
    }
    if (codec.Close() != 0) {
        m_error = codec.Error();
        return -8;
    }
    // held is wanted + 1 when the stream runs on past the floppy and less when it ends early; both
    // fail with -7.
    if (held != wanted) {
        m_error.SetError(0, Msg::LegacySizeDiffers, path, static_cast<std::uint64_t>(held), wanted);
        return -7;
    }
    std::copy_n(buffer.begin(), m_data.size(), m_data.begin());
    return 0;
}

int CLegacyImage::WriteTo(CImageFile& image) const {
    image.FileInfo().Description = m_description;
    image.Info() = m_drive;
    // Any partitions the image held are cleared; the floppy is written as one whole drive.
    image.Partitions().clear();
    // Every failure closes the image and returns -1, leaving the text in the image's Error().
    const auto failed = [&image]() {
        image.CloseFile();
        return -1;
    };
    if (image.OpenFile(platform::File::WriteAccess) != 0 ||
        image.BeginWrite(nullptr, nullptr, nullptr) != 0) {
        return failed();
    }
    const std::size_t track = m_drive.BUFFERSIZE;
    // m_data holds sectors*512 bytes and a block is sectors-per-track*512, so the data splits into
    // whole tracks: 2880 sectors at 18 per track give 160 blocks of 9216 bytes.
    for (std::size_t offset = 0; offset < m_data.size(); offset += track) {
        std::size_t written = 0;
        if (image.WriteBlock(m_data.data() + offset, track, written) != 0) {
            return failed();
        }
    }
    if (image.EndWrite() != 0 || image.WriteInfo() != 0) {
        return failed();
    }
    return image.CloseFile() == 0 ? 0 : -1;
}
