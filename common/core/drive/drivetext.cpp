// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drive/drivetext.h"

#include "core/drive/diskdrive.h"
#include "core/format/tagtext.h"
#include "core/format/valueformatter.h"

std::string DriveDisplayText(const CDiskDrive& drive, std::string_view logicalTemplate,
                             std::string_view physicalTemplate) {
    const DriveInfo& info = drive.Info();
    const CValueFormatter& format = info.Formatter;
    // BYTESPERSEC is widened before the multiplication, so the product is formed in 64 bits. For
    // example, 512 × 3,907,029,168 sectors gives 2,000,398,934,016 bytes, which would not fit in
    // 32 bits.
    const std::string size = format.Size(static_cast<std::uint64_t>(info.BYTESPERSEC) * info.SECTORSTOTAL);
    // A physical drive's #DRIVETYPE# is the drive's name, not info.DRIVETYPE. #DRIVELETTERS# is
    // the blank-separated list of its volumes' kernel names, and #USEDSECTORS# is offered only
    // here.
    if (info.IsPhysical()) {
        return ExpandTags(physicalTemplate,
                          {
                              {"#DRIVETYPE#", drive.Name()},
                              {"#DRIVELETTERS#", drive.DriveLetters()},
                              {"#DRIVESIZE#", size},
                              {"#INTERFACETYPE#", info.INTERFACETYPE},
                              {"#MEDIATYPE#", info.MEDIATYPE},
                              {"#VENDORNAME#", info.VENDORNAME},
                              {"#PRODUCTNAME#", info.PRODUCTNAME},
                              {"#PRODUCTREVISION#", info.PRODUCTREVISION},
                              {"#SERIALNUMBER#", info.SERIALNUMBER},
                              {"#BYTESPERSEC#", CValueFormatter::Grouped(info.BYTESPERSEC)},
                              {"#TOTALSECTORS#", CValueFormatter::Grouped(info.SECTORSTOTAL)},
                              {"#USEDSECTORS#", CValueFormatter::Grouped(info.SECTORSUSED)},
                          });
    }
    // Every other drive uses the logical template. #DRIVELETTER# is the drive's own kernel name,
    // the serial is shown in hex, and the file system text is built from both the partition list
    // and the file system name.
    return ExpandTags(logicalTemplate,
                      {
                          {"#DRIVETYPE#", info.DRIVETYPE},
                          {"#DRIVELETTER#", drive.KernelName()},
                          {"#DRIVESIZE#", size},
                          {"#BYTESPERSEC#", CValueFormatter::Grouped(info.BYTESPERSEC)},
                          {"#TOTALSECTORS#", CValueFormatter::Grouped(info.SECTORSTOTAL)},
                          {"#VOLUMENAME#", info.VOLUMENAME},
                          {"#VOLUMESERIAL#", CValueFormatter::Hex(info.VOLUMESERIAL)},
                          {"#FREEDISKSPACE#", format.Size(info.FREEDISKSPACE)},
                          {"#FILESYSTEM#", FileSystemText(drive.Partitions(), info.FILESYSTEMNAME)},
                      });
}
