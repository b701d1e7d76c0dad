// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/imagecontainer.h"

#include "core/errors/stringtable.h"
#include "core/image/rawimage.h"

#include <vector>

namespace {
// Turns the file's last system error into the unsigned code that the error record stores.
std::uint32_t Code(const platform::File& file) {
    return static_cast<std::uint32_t>(file.LastError());
}
} // namespace

// Checks run in a fixed order, and the first failure decides the result. The kind is checked (-8)
// before the region checks (-6, -7, -9), so the codes do not follow the order of the checks.
// Example: for a 1000-byte file the trailer is read at 1000 - 164 = 836, and every region must lie
// before 836.
int ReadImageTrailer(platform::File& file, const std::string& path, ImageTrailer& trailer,
                     CErrorInfo& error) {
    std::int64_t size = file.Size();
    if (size < 0) {
        error.SetError(Code(file), Msg::ReadFromFailed, path);
        return -1;
    }
    // A file too short to hold a trailer is reported as having a wrong signature. The code is 0
    // because no system call failed.
    if (static_cast<std::uint64_t>(size) < ImageTrailer::kSize) {
        error.SetError(0, Msg::InvalidImageSignature, path);
        return -2;
    }
    std::array<std::uint8_t, ImageTrailer::kSize> bytes{};
    std::uint64_t at = static_cast<std::uint64_t>(size) - ImageTrailer::kSize;
    std::int64_t n = file.ReadAt(at, bytes.data(), bytes.size());
    // Only a negative count carries a system error. A short read that returns 0 or more bytes is
    // reported with code 0.
    if (n != static_cast<std::int64_t>(bytes.size())) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, path);
        return -3;
    }
    trailer = ImageTrailer::FromBytes(bytes);
    if (trailer.Signature != ImageTrailer::kSignature) {
        error.SetError(0, Msg::InvalidImageSignature, path);
        return -4;
    }
    // Versions up to this program's own are accepted. A newer version names the program in the
    // message so the user knows what to update.
    if (trailer.Version > ImageTrailer::kVersion) {
        error.SetError(0, Msg::NewerVersion, path, CStringTable::Current().ProgramName());
        return -5;
    }
    if (trailer.Kind != kImageUncompressed && trailer.Kind != kImageCompressed &&
        trailer.Kind != kImageSelfExtracting) {
        error.SetError(0, Msg::UnknownImageKind, path, static_cast<int>(trailer.Kind));
        return -8;
    }
    // Regions are measured against the trailer's own start, so no region may take in the trailer's
    // bytes.
    if (!trailer.RegionsWithin(at)) {
        error.SetError(0, Msg::InvalidTrailer, path);
        return -6;
    }
    // A self-extracting file's data follows its stub. Rewriting the sections
    // keeps the file up to the data region's end, so a stub said to reach past
    // it would end outside the rewritten file.
    if (trailer.Kind == kImageSelfExtracting && trailer.Stub.end > trailer.Data.start) {
        error.SetError(0, Msg::InvalidTrailer, path);
        return -7;
    }
    // This check runs only after every region is known to lie within the file.
    if (trailer.RegionsOverlap()) {
        error.SetError(0, Msg::InvalidLayout, path);
        return -9;
    }
    return 0;
}

int ReadImageSection(platform::File& file, const std::string& path, const FileRegion& region,
                     std::string_view section, std::string& text, CErrorInfo& error) {
    // The text is emptied first, so a caller that ignores the result never sees bytes from an
    // earlier section.
    text.clear();
    std::uint64_t length = region.Length();
    // The cap is checked before the resize, so a damaged region's length can never cause an
    // allocation larger than kMaxSectionSize.
    if (length > kMaxSectionSize) {
        error.SetError(0, Msg::InvalidSection, path, section);
        return -1;
    }
    text.resize(static_cast<std::size_t>(length));
    std::int64_t n = file.ReadAt(region.start, text.data(), text.size());
    if (n != static_cast<std::int64_t>(length)) {
        error.SetError(n < 0 ? Code(file) : 0, Msg::ReadFromFailed, path);
        // A short read leaves no partial text behind.
        text.clear();
        return -2;
    }
    return 0;
}

int ReportSectionStatus(SectionStatus status, std::string_view section, const std::string& path,
                        CErrorInfo& error) {
    switch (status) {
    case SectionStatus::Ok:
        return 0;
    case SectionStatus::NewerVersion:
        error.SetError(0, Msg::NewerVersion, path, CStringTable::Current().ProgramName());
        return -1;
    case SectionStatus::BadPartitionNumber:
        error.SetError(0, Msg::InvalidPartitionEntry, path);
        return -2;
    case SectionStatus::Invalid:
        // Invalid, and any status the switch does not name, ends up at the generic section message
        // and returns -3.
        break;
    }
    error.SetError(0, Msg::InvalidSection, path, section);
    return -3;
}

// The trailer comes first because it gives the regions of the three sections. A single `text`
// buffer is reused, and ReadImageSection clears it each time. Even codes (-2, -4, -6) are read
// failures, and odd codes from -3 upward are rejected contents.
int ReadContainerInfo(platform::File& file, const std::string& path, ImageContainer& container,
                      CErrorInfo& error) {
    if (ReadImageTrailer(file, path, container.trailer, error) != 0) {
        return -1;
    }
    std::string text;
    if (ReadImageSection(file, path, container.trailer.DriveInfo, kDriveInfoRoot, text, error) != 0) {
        return -2;
    }
    if (ReportSectionStatus(ReadDriveInfoSection(text, container.drive), kDriveInfoRoot, path, error) != 0) {
        return -3;
    }
    if (ReadImageSection(file, path, container.trailer.PartitionInfo, kPartitionInfoRoot, text, error) != 0) {
        return -4;
    }
    if (ReportSectionStatus(ReadPartitionInfoSection(text, container.partitions), kPartitionInfoRoot, path,
                            error) != 0) {
        return -5;
    }
    if (ReadImageSection(file, path, container.trailer.FileInfo, kFileInfoRoot, text, error) != 0) {
        return -6;
    }
    if (ReportSectionStatus(ReadFileInfoSection(text, container.file), kFileInfoRoot, path, error) != 0) {
        return -7;
    }
    return 0;
}

int AppendImageSection(platform::File& file, const std::string& path, std::string_view text,
                       FileRegion& region, CErrorInfo& error) {
    // The seek to the end comes before each append, so every section lands wherever the previous
    // write left the file's end.
    if (!file.SeekToEnd()) {
        error.SetError(Code(file), Msg::SetFilePointerFailed, path);
        return -1;
    }
    std::int64_t start = file.Position();
    if (start < 0) {
        error.SetError(Code(file), Msg::SetFilePointerFailed, path);
        return -2;
    }
    if (!file.Write(text.data(), text.size())) {
        error.SetError(Code(file), Msg::WriteToFailed, path);
        return -3;
    }
    // The region is set only after the write succeeds. Example: a file ending at 5000 with 200
    // bytes of text gives the region {5000, 5200}.
    region.start = static_cast<std::uint64_t>(start);
    region.end = region.start + text.size();
    return 0;
}

// The three sections are written in order, and each one's region goes into its trailer field. The
// trailer itself is not written here, so AppendImageTrailer must follow for the file to be
// readable.
int AppendContainerInfo(platform::File& file, const std::string& path, ImageContainer& container,
                        CErrorInfo& error) {
    ImageTrailer& t = container.trailer;
    if (AppendImageSection(file, path, WriteDriveInfoSection(container.drive), t.DriveInfo, error) != 0) {
        return -1;
    }
    if (AppendImageSection(file, path, WritePartitionInfoSection(container.partitions), t.PartitionInfo,
                           error) != 0) {
        return -2;
    }
    if (AppendImageSection(file, path, WriteFileInfoSection(container.file, t.Kind), t.FileInfo, error) !=
        0) {
        return -3;
    }
    return 0;
}

int AppendImageTrailer(platform::File& file, const std::string& path, const ImageTrailer& trailer,
                       CErrorInfo& error) {
    std::array<std::uint8_t, ImageTrailer::kSize> bytes = trailer.ToBytes();
    // The trailer's own position is not recorded anywhere, so this region is discarded. Every
    // failure of the append becomes -1.
    FileRegion where;
    return AppendImageSection(file, path,
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              where, error) == 0
               ? 0
               : -1;
}

int ReadRawImageInfo(platform::File& file, const std::string& path, DriveInfo& drive,
                     PartitionList& partitions, CErrorInfo& error) {
    std::int64_t size = file.Size();
    if (size < 0) {
        error.SetError(Code(file), Msg::GetFileSizeFailed, path);
        return -1;
    }
    std::vector<std::uint8_t> head(kRawProbeSize);
    // Reads up to kRawProbeSize bytes from the start. A shorter file gives fewer bytes and is not
    // an error.
    std::int64_t n = file.ReadAt(0, head.data(), head.size());
    if (n < 0) {
        error.SetError(Code(file), Msg::ReadPartitionTableFailed, path);
        return -2;
    }
    // The buffer is shrunk to the bytes actually read, so DetectRawImage sees only real data. An
    // empty file gives an empty head.
    head.resize(static_cast<std::size_t>(n));
    DetectRawImage(static_cast<std::uint64_t>(size), head, drive, partitions);
    return 0;
}
