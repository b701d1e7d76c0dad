// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/infosections.h"

#include "core/format/valueformatter.h"
#include "core/xml/xmlsection.h"

#include <charconv>
#include <limits>

namespace {

// The version attribute each section is written with. DRIVEINFO gets 003 and the other two
// sections get 001, which are the highest versions their readers accept (kDriveInfoVersion,
// kPartitionInfoVersion, kFileInfoVersion).
constexpr std::string_view kVersion001 = "001";
constexpr std::string_view kVersion003 = "003";

// Stores value into out only when it fits in T, and returns false otherwise with out left as it
// was. For example, 70000 does not fit a std::uint16_t, so the call fails and the earlier value
// stays.
template <typename T>
bool NarrowTo(std::uint64_t value, T& out) {
    if (value > std::numeric_limits<T>::max()) {
        return false;
    }
    out = static_cast<T>(value);
    return true;
}

// Clearing the lowest set bit leaves zero only for a single set bit, e.g. 512 & 511 == 0 but 768 &
// 767 == 512. Zero is excluded explicitly.
bool IsPowerOfTwo(std::uint64_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// The geometry of documents written by the first format version: the counts are
// derived from cylinders, heads and sectors instead of being stored.
bool ReadVersion1Geometry(XmlSectionReader& reader, DriveInfo& info) {
    // Worked example: c=1024, h=16, s=63, b=512, tu=5 and cu=100 give a cylinder of 1008 sectors,
    // SECTORSTOTAL 1032192, SECTORSUSED 100800 + 315 = 101115, and BUFFERSIZE 63 * 512 = 32256.
    std::uint64_t c = 0, h = 0, s = 0, b = 0, tu = 0, cu = 0;
    if (!reader.Number("CYLINDERS", c) || !reader.Number("TRACKSPERCYL", h) ||
        !reader.Number("SECPERTRACK", s) || !reader.Number("BYTESPERSEC", b) ||
        !reader.Number("TRACKSUSED", tu) || !reader.Number("CYLINDERSUSED", cu)) {
        return false;
    }
    // With every input capped at 2^32 - 1, the products h*s, s*b and tu*s each stay below 2^64.
    // Only the two products with the cylinder size need an explicit overflow check.
    for (std::uint64_t v : {c, h, s, b, tu, cu}) {
        if (v > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
    }
    std::uint64_t cylinder = h * s; // both below 2^32, so no overflow
    std::uint64_t total = 0, usedCylinders = 0, block = s * b;
    if (__builtin_mul_overflow(c, cylinder, &total) || __builtin_mul_overflow(cu, cylinder, &usedCylinders)) {
        return false;
    }
    std::uint64_t used = cu != 0 ? usedCylinders + tu * s : tu * s;
    info.SECTORSTOTAL = total;
    info.SECTORSUSED = used;
    if (b != 0) {
        info.BYTESPERSEC = static_cast<std::uint32_t>(b);
    }
    // The block is one track's bytes. The read fails when that does not fit in BUFFERSIZE.
    return NarrowTo(block, info.BUFFERSIZE);
}

// Values that would make every later loop or allocation go wrong.
bool Plausible(const DriveInfo& info) {
    // The sector size must be a power of two from 128 to 65536, so 100, 0 and 131072 are rejected.
    if (!IsPowerOfTwo(info.BYTESPERSEC) || info.BYTESPERSEC < 128 || info.BYTESPERSEC > 65536) {
        return false;
    }
    // Blocks are read whole sectors at a time; a smaller block (0 stands for
    // none recorded) would have every loop crawl through the data byte by byte.
    if (info.BUFFERSIZE > kMaxBlockSize || (info.BUFFERSIZE != 0 && info.BUFFERSIZE < info.BYTESPERSEC)) {
        return false;
    }
    std::uint64_t bytes = 0;
    // Both the total and the used size in bytes must fit in 2^62. With 512-byte sectors, that
    // allows up to 2^53 sectors.
    return !__builtin_mul_overflow(info.SECTORSTOTAL, info.BYTESPERSEC, &bytes) && bytes <= (1ull << 62) &&
           !__builtin_mul_overflow(info.SECTORSUSED, info.BYTESPERSEC, &bytes) && bytes <= (1ull << 62);
}

} // namespace

std::string WriteDriveInfoSection(const DriveInfo& info) {
    XmlSectionWriter w(kDriveInfoRoot, kVersion003);
    // A physical drive records its hardware identity, and any other drive records its volume
    // label, file system, serial and free space. The two groups never appear together in one
    // section.
    if (info.IsPhysical()) {
        w.Text("INTERFACETYPE", info.INTERFACETYPE);
        w.Text("MEDIATYPE", info.MEDIATYPE);
        w.Text("VENDORNAME", info.VENDORNAME);
        w.Text("PRODUCTNAME", info.PRODUCTNAME);
        w.Text("PRODUCTREVISION", info.PRODUCTREVISION);
        w.Text("SERIALNUMBER", info.SERIALNUMBER);
    } else {
        w.Text("VOLUMENAME", info.VOLUMENAME);
        w.Text("FILESYSTEMNAME", info.FILESYSTEMNAME);
        w.Number("VOLUMESERIAL", info.VOLUMESERIAL);
        w.Number("FREEDISKSPACE", info.FREEDISKSPACE);
    }
    w.Text("DRIVETYPE", info.DRIVETYPE);
    w.Number("DRIVETYPEICON", info.DRIVETYPEICON);
    w.Number("BYTESPERSEC", info.BYTESPERSEC);
    w.Number("SECTORSTOTAL", info.SECTORSTOTAL);
    w.Number("SECTORSUSED", info.SECTORSUSED);
    w.Number("BUFFERSIZE", info.BUFFERSIZE);
    return w.Finish();
}

std::string WritePartitionInfoSection(const PartitionList& partitions) {
    // One PARTITION group per list entry, in list order. Gap entries created by the reader are
    // written too, each with its own number.
    XmlSectionWriter w(kPartitionInfoRoot, kVersion001);
    for (const CPartitionInfo& p : partitions) {
        w.BeginGroup("PARTITION");
        w.Number("NUMBER", p.PartitionNumber);
        w.Number("STARTINGOFFSET", p.StartingOffset);
        w.Number("LENGTH", p.PartitionLength);
        w.Number("HIDDENSECTORS", p.HiddenSectors);
        w.Number("BOOTINDICATOR", p.BootIndicator);
        w.Number("RECOGNIZED", p.RecognizedPartition);
        w.Number("TYPE", p.PartitionType);
        w.EndGroup("PARTITION");
    }
    return w.Finish();
}

std::string WriteFileInfoSection(const ImageFileInfo& info, std::uint8_t kind) {
    XmlSectionWriter w(kFileInfoRoot, kVersion001);
    // Only compressed (2) and self-extracting (3) images record compression details. Raw and
    // uncompressed images leave those elements out.
    if (kind == 2 || kind == 3) {
        w.Text("COMPRESSIONALGORITHM", info.CompressionAlgorithm);
        w.Number("COMPRESSIONLEVEL", info.CompressionLevel);
        w.Number("COMPRESSEDSIZE", info.CompressedSize);
        w.Text("COMPRESSIONRATIO", CValueFormatter::Real(static_cast<double>(info.CompressionRatio)));
    }
    w.Text("DESCRIPTION", info.Description);
    w.Number("UNCOMPRESSEDSIZE", info.UncompressedSize);
    w.Number("CREATIONTIME", static_cast<std::uint64_t>(info.CreationTime));
    w.Number("CRC32", info.Crc32);
    return w.Finish();
}

SectionStatus ReadDriveInfoSection(std::string_view text, DriveInfo& info) {
    XmlSectionReader r;
    // Parse also rejects text whose root element is not DRIVEINFO.
    if (!r.Parse(text, kDriveInfoRoot)) {
        return SectionStatus::Invalid;
    }
    std::uint32_t version = r.Version();
    // Returning here happens before any field is assigned, so a newer section leaves info
    // unchanged.
    if (version > kDriveInfoVersion) {
        return SectionStatus::NewerVersion;
    }
    std::uint64_t serial = 0, icon = 0, bps = 0, buffer = 0;
    info.INTERFACETYPE = r.Text("INTERFACETYPE");
    info.MEDIATYPE = r.Text("MEDIATYPE");
    info.VENDORNAME = r.Text("VENDORNAME");
    info.PRODUCTNAME = r.Text("PRODUCTNAME");
    info.PRODUCTREVISION = r.Text("PRODUCTREVISION");
    info.SERIALNUMBER = r.Text("SERIALNUMBER");
    info.VOLUMENAME = r.Text("VOLUMENAME");
    info.FILESYSTEMNAME = r.Text("FILESYSTEMNAME");
    // The && chain stops at the first number that is missing or too wide, and later numbers are
    // then not read. The text fields are still assigned.
    bool ok = r.Number("VOLUMESERIAL", serial) && NarrowTo(serial, info.VOLUMESERIAL) &&
              r.Number("FREEDISKSPACE", info.FREEDISKSPACE);
    info.DRIVETYPE = r.Text("DRIVETYPE");
    ok = ok && r.Number("DRIVETYPEICON", icon) && NarrowTo(icon, info.DRIVETYPEICON) &&
         r.Number("BYTESPERSEC", bps) && NarrowTo(bps, info.BYTESPERSEC) &&
         r.Number("SECTORSTOTAL", info.SECTORSTOTAL) && r.Number("SECTORSUSED", info.SECTORSUSED) &&
         r.Number("BUFFERSIZE", buffer) && NarrowTo(buffer, info.BUFFERSIZE);
    // Version 1 sections store cylinders, heads and sectors instead of counts. The derived values
    // overwrite SECTORSTOTAL and SECTORSUSED read just above.
    if (ok && version == 1) {
        ok = ReadVersion1Geometry(r, info);
    }
    if (!ok) {
        return SectionStatus::Invalid;
    }
    info.UpdateFloppyFlag();
    // A floppy's block size is replaced by its track size when FloppyTrackSize knows the sector
    // count. This runs before Plausible, so the replacement is checked as well.
    if (info.IsFloppy()) {
        if (auto track = FloppyTrackSize(info.SECTORSTOTAL)) {
            info.BUFFERSIZE = *track;
        }
    }
    if (!Plausible(info)) {
        return SectionStatus::Invalid;
    }
    // Filling the default after Plausible means DefaultBlockSize only ever sees a power-of-two
    // sector size from 128 to 65536 and byte totals within 2^62.
    if (info.BUFFERSIZE == 0) {
        // Images of tiny drives may carry no block size; use the one this program
        // would give such a drive.
        info.BUFFERSIZE = DefaultBlockSize(info.SECTORSTOTAL, info.BYTESPERSEC);
    }
    return SectionStatus::Ok;
}

SectionStatus ReadPartitionInfoSection(std::string_view text, PartitionList& partitions) {
    // The list is cleared first, so an empty section yields an empty list and never mixes with
    // earlier entries.
    partitions.clear();
    if (text.empty()) {
        return SectionStatus::Ok;
    }
    XmlSectionReader r;
    if (!r.Parse(text, kPartitionInfoRoot)) {
        return SectionStatus::Invalid;
    }
    if (r.Version() > kPartitionInfoVersion) {
        return SectionStatus::NewerVersion;
    }
    while (r.EnterGroup("PARTITION")) {
        std::uint64_t number = 0, hidden = 0, boot = 0, recognized = 0, type = 0;
        CPartitionInfo p;
        bool ok = r.Number("NUMBER", number) && r.Number("STARTINGOFFSET", p.StartingOffset) &&
                  r.Number("LENGTH", p.PartitionLength) && r.Number("HIDDENSECTORS", hidden) &&
                  NarrowTo(hidden, p.HiddenSectors) && r.Number("BOOTINDICATOR", boot) &&
                  NarrowTo(boot, p.BootIndicator) && r.Number("RECOGNIZED", recognized) &&
                  NarrowTo(recognized, p.RecognizedPartition) && r.Number("TYPE", type) &&
                  NarrowTo(type, p.PartitionType);
        r.LeaveGroup();
        if (!ok) {
            return SectionStatus::Invalid;
        }
        // Numbers run from 1 to kMaxPartitionNumber. A 0 or a damaged huge number is reported
        // separately from malformed XML.
        if (number < 1 || number > kMaxPartitionNumber) {
            return SectionStatus::BadPartitionNumber;
        }
        p.PartitionNumber = static_cast<std::uint32_t>(number);
        // A number the section skips stands for an empty entry. It still carries
        // its number, so that the list is written back as one that reads again.
        while (partitions.size() < number) {
            CPartitionInfo gap;
            gap.PartitionNumber = static_cast<std::uint32_t>(partitions.size() + 1);
            partitions.push_back(gap);
        }
        // Example: sections numbered 3 then 1 first produce gap entries 1 and 2 with partition 3
        // at index 2, and then partition 1 replaces the gap at index 0. When a number repeats, the
        // later group wins.
        partitions[number - 1] = p;
    }
    return SectionStatus::Ok;
}

SectionStatus ReadFileInfoSection(std::string_view text, ImageFileInfo& info) {
    XmlSectionReader r;
    if (!r.Parse(text, kFileInfoRoot)) {
        return SectionStatus::Invalid;
    }
    if (r.Version() > kFileInfoVersion) {
        return SectionStatus::NewerVersion;
    }
    std::uint64_t level = 0, time = 0, crc = 0;
    info.CompressionAlgorithm = r.Text("COMPRESSIONALGORITHM");
    bool ok = r.Number("COMPRESSIONLEVEL", level) && NarrowTo(level, info.CompressionLevel) &&
              r.Number("COMPRESSEDSIZE", info.CompressedSize);
    std::string ratio = r.Text("COMPRESSIONRATIO");
    // from_chars leaves its target untouched on failure, so an empty or non-numeric ratio reads as
    // 0.
    info.CompressionRatio = 0.0f;
    // from_chars reads the decimal point whatever the user's locale.
    std::from_chars(ratio.data(), ratio.data() + ratio.size(), info.CompressionRatio);
    info.Description = r.Text("DESCRIPTION");
    ok = ok && r.Number("UNCOMPRESSEDSIZE", info.UncompressedSize) && r.Number("CREATIONTIME", time) &&
         r.Number("CRC32", crc) && NarrowTo(crc, info.Crc32);
    if (!ok) {
        return SectionStatus::Invalid;
    }
    // Only the low 32 bits of CREATIONTIME are kept, so 2^32 + 5 reads as 5.
    info.CreationTime = static_cast<std::int64_t>(time & 0xFFFFFFFFu);
    return SectionStatus::Ok;
}
