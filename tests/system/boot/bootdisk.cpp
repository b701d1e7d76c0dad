// SPDX-License-Identifier: GPL-3.0-or-later
#include "bootdisk.h"

#include "childprocess.h"
#include "core/boot/bootcodetemplates.h"
#include "core/util/bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::uint32_t kSector = 512;

// Cylinder/head/sector bytes of a partition table entry for an LBA, with the
// tests' BIOS geometry (cylinders above 1023 clipped as usual).
void PutChs(std::uint8_t* at, std::uint32_t lba) {
    // This is the usual LBA-to-CHS split. LBA 63 gives cylinder 63/1008 = 0, head 1 and sector 1.
    std::uint32_t cylinder = lba / (kBiosHeads * kBiosSectorsPerTrack);
    const std::uint32_t head = (lba / kBiosSectorsPerTrack) % kBiosHeads;
    const std::uint32_t sector = lba % kBiosSectorsPerTrack + 1;
    // Past cylinder 1023 the CHS fields cannot hold the value. LBA 2000000 gives cylinder 1984,
    // which is clipped to 1023.
    if (cylinder > 1023) {
        cylinder = 1023;
    }
    at[0] = static_cast<std::uint8_t>(head);
    // The sector byte carries bits 8–9 of the cylinder in its top two bits. For cylinder 1023 they
    // are 0xC0, and at[2] gets the low byte 0xFF.
    at[1] = static_cast<std::uint8_t>(sector | ((cylinder >> 2) & 0xC0));
    at[2] = static_cast<std::uint8_t>(cylinder);
}

void CopyPiece(BootCodeSlot slot, std::vector<std::uint8_t>& sector, std::size_t at) {
    const auto piece = BootCodePiece(slot);
    std::copy(piece.begin(), piece.end(), sector.begin() + static_cast<std::ptrdiff_t>(at));
}

// Wraps the first kBootSectorSize bytes of the vector for the placement functions, so the vector
// must hold at least that many bytes.
SectorBytes AsSector(std::vector<std::uint8_t>& bytes) {
    return SectorBytes(bytes.data(), kBootSectorSize);
}

} // namespace

std::uint64_t BootDisk::TotalSectors() const {
    // The image is the sectors before the partition, the partition and the free space after it.
    // With the defaults that is 63 + 65536 + 0 sectors.
    return std::uint64_t{m_layout.partitionStart} + m_layout.partitionSectors + m_layout.sectorsAfter;
}

std::string BootDisk::MtoolsTarget() const {
    // The "@@" suffix gives mtools the byte offset of the file system. Start 63 gives 32256.
    return m_path + "@@" + std::to_string(std::uint64_t{m_layout.partitionStart} * kSector);
}

// The order matters: the blank image must exist before sector 0 is edited, the partition entry
// must exist before mkfs.fat formats at its offset, and the boot code goes onto the boot sector
// that mkfs.fat wrote.
bool BootDisk::Create(const BootCodeChoice& code, std::string& error) {
    if (!CreateBlank(error)) {
        return false;
    }
    if (!SetPartitionEntry(0, 0x80, m_layout.partitionType, m_layout.partitionStart,
                           m_layout.partitionSectors)) {
        error = "cannot write the partition table of " + m_path;
        return false;
    }
    return Format(error) && InstallCode(code, error);
}

bool BootDisk::CreateBlank(std::string& error) {
    {
        std::ofstream image(m_path, std::ios::binary | std::ios::trunc);
        if (!image) {
            error = "cannot create " + m_path;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::resize_file(m_path, TotalSectors() * kSector, ec);
    if (ec) {
        error = "cannot size " + m_path + ": " + ec.message();
        return false;
    }
    std::vector<std::uint8_t> mbr(kSector, 0);
    PlaceMbrCode(AsSector(mbr));
    // This is the 55h AAh signature at the end of sector 0 that marks it as bootable.
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    if (!WriteSectors(0, mbr)) {
        error = "cannot write sector 0 of " + m_path;
        return false;
    }
    return true;
}

bool BootDisk::SetPartitionEntry(unsigned slot, std::uint8_t flag, std::uint8_t type, std::uint32_t start,
                                 std::uint32_t sectors) {
    auto mbr = ReadSectors(0, 1);
    // Partition entries are 16 bytes each, starting at byte 446. Flag 0x80 marks the entry as
    // active.
    std::uint8_t* e = mbr.data() + 446 + 16 * slot;
    e[0] = flag;
    e[4] = type;
    PutLe32(e + 8, start);
    PutLe32(e + 12, sectors);
    // An entry with zero sectors keeps the CHS bytes it had, since its end address start + sectors
    // - 1 would mean nothing.
    if (sectors != 0) {
        PutChs(e + 1, start);
        PutChs(e + 5, start + sectors - 1);
    }
    return WriteSectors(0, mbr);
}

bool BootDisk::Format(std::string& error) {
    // The hidden-sector count and the BPB geometry come from the layout. The final argument is the
    // size in mkfs.fat's 1 KiB blocks, so 65536 sectors become 32768.
    const ToolResult r = RunTool(
        {FindProgram("mkfs.fat"), "-F", std::to_string(static_cast<unsigned>(m_layout.fat)), "--offset",
         std::to_string(m_layout.partitionStart), "-h", std::to_string(m_layout.partitionStart), "-g",
         std::to_string(m_layout.bpbHeads) + "/" + std::to_string(m_layout.bpbSectorsPerTrack), "-s",
         std::to_string(m_layout.sectorsPerCluster), "-S", "512", "-M", "0xF8", "-i", "20252025", m_path,
         std::to_string(m_layout.partitionSectors / 2)});
    if (r.status != 0) {
        error = "mkfs.fat failed: " + r.output;
        return false;
    }
    return true;
}

bool BootDisk::InstallCode(const BootCodeChoice& code, std::string& error) {
    const std::uint64_t start = m_layout.partitionStart;

    // This puts the MBR code back into sector 0 after formatting. The partition table bytes read
    // with the sector are written back with it.
    auto mbr = ReadSectors(0, 1);
    PlaceMbrCode(AsSector(mbr));
    if (!WriteSectors(0, mbr)) {
        error = "cannot write sector 0";
        return false;
    }

    auto boot = ReadSectors(start, 1);
    // The boot code is placed only into a sector that mkfs.fat formatted in a way
    // IsUsableBootSector accepts. Otherwise Create reports an error.
    if (!IsUsableBootSector(AsSector(boot))) {
        error = "mkfs.fat left no usable boot sector";
        return false;
    }
    if (m_layout.fat != FatKind::Fat32) {
        if (code.formatTime) {
            // On FAT12/16 the boot code begins after the BPB at byte 62, and byte 36 is the BIOS
            // drive number, set to 80h for the first hard disk.
            CopyPiece(kFat1216FormatSlot, boot, 62);
            boot[36] = 0x80;
        } else {
            PlaceFat1216BootCode(AsSector(boot), code.flags);
        }
        return WriteSectors(start, boot);
    }
    std::vector<std::uint8_t> second(kSector, 0);
    // On FAT32 the code begins at byte 90, byte 64 holds the drive number, and a second sector
    // holds the rest of the code.
    if (code.formatTime) {
        CopyPiece(kFat32FormatSlot, boot, 90);
        CopyPiece(kFat32FormatSecondSlot, second, 0);
        boot[64] = 0x80;
    } else {
        PlaceFat32BootCode(AsSector(boot), AsSector(second), code.flags);
    }
    // The sector offsets of the second code sector and the backups are read from the boot sector
    // itself. Both the boot sector and the second sector are written to their main place and to
    // their backup.
    const Fat32BootCodeSectors where = Fat32BootCodeLocations(AsSector(boot));
    if (!WriteSectors(start, boot) || !WriteSectors(start + where.second, second) ||
        !WriteSectors(start + where.backupBoot, boot) || !WriteSectors(start + where.backupSecond, second)) {
        error = "cannot write the FAT32 boot sectors";
        return false;
    }
    return true;
}

bool BootDisk::Copy(const std::vector<FileToCopy>& files, const std::string& scratchDir, std::string& error) {
    if (files.empty()) {
        return true;
    }
    // One mcopy for all of them: it copies in the order of its arguments.
    const std::string staging = scratchDir + "/staging";
    // The staging folder is emptied first so that files from an earlier call are not left in it.
    // Only the files named in `mark` are marked, though.
    std::filesystem::remove_all(staging);
    std::filesystem::create_directory(staging);
    std::vector<std::string> copy = {FindProgram("mcopy"), "-i", MtoolsTarget()};
    std::vector<std::string> mark = {FindProgram("mattrib"), "-i", MtoolsTarget(), "+r", "+h", "+s"};
    for (const auto& file : files) {
        const std::string path = staging + "/" + file.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.content.data()),
                  static_cast<std::streamsize>(file.content.size()));
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
        copy.push_back(path);
        mark.push_back("::" + file.name);
    }
    // "::" as the last argument copies everything into the root directory. mattrib runs only after
    // mcopy succeeds, and `r` holds the output of whichever tool failed.
    copy.push_back("::");
    ToolResult r = RunTool(copy, kMtoolsEnv);
    if (r.status == 0) {
        r = RunTool(mark, kMtoolsEnv);
    }
    if (r.status != 0) {
        error = "copying the files failed: " + r.output;
        return false;
    }
    return true;
}

std::optional<std::uint32_t> BootDisk::FirstCluster(const std::string& name, std::string& error) const {
    const ToolResult r = RunTool({FindProgram("mshowfat"), "-i", MtoolsTarget(), "::" + name}, kMtoolsEnv);
    // The cluster number is read as the digits after the first '<' in mshowfat's output.
    const auto open = r.output.find('<');
    if (r.status != 0 || open == std::string::npos) {
        error = "mshowfat " + name + ": " + r.output;
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::stoul(r.output.substr(open + 1)));
}

VolumeFacts BootDisk::ReadVolume() const {
    const auto bs = ReadSectors(m_layout.partitionStart, 1);
    VolumeFacts v;
    // These are standard BPB offsets: 13 sectors per cluster, 14 reserved sectors, 16 FAT count,
    // 17 root entries, 21 media byte, 22 16-bit FAT size, 28 hidden sectors, 36 FAT32 FAT size.
    v.hiddenSectors = GetLe32(&bs[28]);
    v.fatStart = GetLe16(&bs[14]);
    v.numberOfFats = bs[16];
    v.sectorsPerCluster = bs[13];
    v.media = bs[21];
    const std::uint32_t rootEntries = GetLe16(&bs[17]);
    v.fatSectors = GetLe16(&bs[22]) != 0 ? GetLe16(&bs[22]) : GetLe32(&bs[36]);
    // Root entries take 32 bytes each, rounded up to whole sectors. 512 entries give 32 sectors,
    // and FAT32's zero entries give none.
    const std::uint32_t rootSectors = (rootEntries * 32 + kSector - 1) / kSector;
    v.dataStart = v.fatStart + v.numberOfFats * v.fatSectors + rootSectors;
    return v;
}

std::uint64_t BootDisk::ClusterSector(std::uint32_t cluster) const {
    const VolumeFacts v = ReadVolume();
    // Data clusters are numbered from 2. With partition start 63, dataStart 100 and 4 sectors per
    // cluster, cluster 5 is at sector 63 + 100 + 12 = 175.
    return std::uint64_t{m_layout.partitionStart} + v.dataStart +
           std::uint64_t{cluster - 2} * v.sectorsPerCluster;
}

bool BootDisk::MoveCluster(std::uint32_t from, std::uint32_t to, std::string& error) {
    const VolumeFacts v = ReadVolume();
    const std::uint64_t firstFat = std::uint64_t{m_layout.partitionStart} + v.fatStart;
    auto fat = ReadSectors(firstFat, v.fatSectors);
    const std::size_t entries = fat.size() / 4;
    // FAT32 entries are 4 bytes, and only their low 28 bits hold the next cluster.
    auto entry = [&](std::uint32_t c) { return GetLe32(&fat[std::size_t{c} * 4]) & 0x0FFFFFFF; };
    if (to >= entries || entry(to) != 0 || from >= entries) {
        error = "cluster " + std::to_string(to) + " is not free";
        return false;
    }
    std::optional<std::uint32_t> previous;
    // The cluster whose entry points to `from` is searched for. A chain's first cluster has no
    // such entry, so only later clusters of a chain can be moved.
    for (std::uint32_t c = 2; c < entries; ++c) {
        if (entry(c) == from) {
            previous = c;
            break;
        }
    }
    if (!previous) {
        error = "cluster " + std::to_string(from) + " has no predecessor";
        return false;
    }
    PutLe32(&fat[std::size_t{*previous} * 4], to);
    // This must come before `from` is zeroed on the next line, because entry(from) reads its link
    // to the next cluster.
    PutLe32(&fat[std::size_t{to} * 4], entry(from));
    PutLe32(&fat[std::size_t{from} * 4], 0);
    // The same edited table is written over every FAT copy, so all copies agree.
    for (std::uint32_t copy = 0; copy < v.numberOfFats; ++copy) {
        if (!WriteSectors(firstFat + std::uint64_t{copy} * v.fatSectors, fat)) {
            error = "cannot write the FAT";
            return false;
        }
    }
    // The cluster's data is copied to its new place, and the old sectors are zeroed so that a
    // reader following a stale chain finds no file bytes there.
    const auto data = ReadSectors(ClusterSector(from), v.sectorsPerCluster);
    if (!WriteSectors(ClusterSector(to), data) ||
        !WriteSectors(ClusterSector(from), std::vector<std::uint8_t>(data.size(), 0))) {
        error = "cannot move the cluster's data";
        return false;
    }
    return true;
}

bool BootDisk::UseOnlySecondFat(std::string& error) {
    const VolumeFacts v = ReadVolume();
    const std::uint64_t start = m_layout.partitionStart;
    auto boot = ReadSectors(start, 1);
    // Byte 50 is the FAT32 backup boot sector's offset within the partition, and byte 40 holds the
    // extended flags.
    const std::uint32_t backup = GetLe16(&boot[50]);
    PutLe16(&boot[40], 0x0081); // mirroring off, FAT number 1 active
    // The FAT count is checked before anything is written, and both boot copies change before the
    // first FAT is wiped.
    if (v.numberOfFats < 2 || !WriteSectors(start, boot) || !WriteSectors(start + backup, boot) ||
        !WriteSectors(start + v.fatStart,
                      std::vector<std::uint8_t>(std::size_t{v.fatSectors} * kSector, 0))) {
        error = "cannot switch to the second FAT";
        return false;
    }
    return true;
}

bool BootDisk::TruncateAt(std::uint64_t sector, std::string& error) {
    std::error_code ec;
    std::filesystem::resize_file(m_path, sector * kSector, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

std::vector<std::uint8_t> BootDisk::ReadSectors(std::uint64_t sector, std::uint32_t count) const {
    std::vector<std::uint8_t> bytes(std::size_t{count} * kSector, 0);
    std::ifstream in(m_path, std::ios::binary);
    // The vector starts zero-filled, so sectors past the end of the image come back as zeros
    // rather than as an error.
    in.seekg(static_cast<std::streamoff>(sector * kSector));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

bool BootDisk::WriteSectors(std::uint64_t sector, const std::vector<std::uint8_t>& bytes) {
    // Opening with in and out changes the bytes in place without truncating the image, but it
    // needs the file to exist.
    std::fstream out(m_path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(sector * kSector));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
