// SPDX-License-Identifier: GPL-3.0-or-later
// Partition tables (master boot record, chains of extended boot records, GUID
// partition tables) read from a disk through the device layer, as refreshing a
// drive reads them: the file-backed test backend plays the disk. The whole
// disk is refreshed as a physical drive, then its first partition as a volume,
// which looks its entry up in the same table.
#include "fuzzsupport.h"

#include "core/drive/diskdrive.h"
#include "core/partition/drivelayout.h"
#include "platform/testing/testdevicesystem.h"

namespace {

// How far the first input bytes may extend the disk (in 512-byte units), so
// that tables describing large disks and the backup GUID table in the last
// sector are reachable with small inputs.
constexpr std::uint64_t kMaxTailUnits = 1u << 16;

// A refresh either fails with a text or leaves a description every later step
// can rely on.
void CheckRefreshed(const CDiskDrive& drive, int result) {
    if (result != 0) {
        FUZZ_CHECK(result < 0 && !drive.Error().Text.empty());
        return;
    }
    const DriveInfo& info = drive.Info();
    FUZZ_CHECK(info.BYTESPERSEC >= 512);
    FUZZ_CHECK(info.SECTORSUSED <= info.SECTORSTOTAL);
    FUZZ_CHECK(info.BUFFERSIZE > 0 && info.BUFFERSIZE % info.BYTESPERSEC == 0);
    FUZZ_CHECK(drive.Layout().Entries.size() <= DriveLayout::kMaxEntries);
    FUZZ_CHECK(drive.Partitions().size() <= drive.Layout().Entries.size());
    for (std::size_t i = 0; i < drive.Partitions().size(); ++i) {
        FUZZ_CHECK(drive.Partitions()[i].PartitionNumber == i + 1);
    }
    FUZZ_CHECK(!drive.IsOpen());
}

} // namespace

// The input: two bytes of zero units to append to the disk, one byte whose
// lowest bit selects 4096-byte sectors, then the disk's first bytes.
DRAVELON_FUZZ_TARGET(partition_table) {
    fuzz::Input input(data, size);
    const std::uint64_t tail = fuzz::TakeLe(input, 2) % (kMaxTailUnits + 1) * 512;
    const std::uint32_t sectorSize = (fuzz::TakeLe(input, 1) & 1) != 0 ? 4096 : 512;
    const std::string path = fuzz::WriteScratchFile("disk.img", input, tail);

    platform::TestDeviceSystem system;
    platform::TestDeviceSystem::Device& disk = system.AddDisk("sdb", path);
    disk.sectorSize = sectorSize;
    disk.facts.removable = true;
    disk.facts.bus = "USB";

    CDiskDrive physical(system);
    FUZZ_CHECK_OK(physical.InitPhysical("/dev/sdb", 1), physical.Error().Text);
    const int result = physical.Refresh();
    CheckRefreshed(physical, result);
    if (result != 0 || physical.Partitions().empty()) {
        return 0;
    }

    // The kernel shows the first listed partition as sdb1 when it lies on the disk.
    const CPartitionInfo& first = physical.Partitions().front();
    const std::uint64_t diskBytes = input.size() + tail;
    if (first.StartingOffset % 512 != 0 || first.StartingOffset >= diskBytes || first.PartitionLength < 512 ||
        first.PartitionLength > diskBytes - first.StartingOffset) {
        return 0;
    }
    system.AddPartition("sdb", "sdb1", first.StartingOffset / 512, first.PartitionLength / 512);
    CDiskDrive logical(system);
    FUZZ_CHECK_OK(logical.InitLogical("/dev/sdb1"), logical.Error().Text);
    CheckRefreshed(logical, logical.Refresh());
    return 0;
}
