// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Access asked for when a block device is opened.
enum DeviceAccess : unsigned {
    kDeviceRead = 1,
    kDeviceWrite = 2,
    // When the process may not open the device itself and the desktop's disk
    // service may open it for the user, the service may ask the user for a
    // password first. Without it the service is used only where it needs no
    // one to be asked (a rule allows it, or the user gave the password a
    // moment ago); otherwise the open fails with kServiceNeedsAuthorisation.
    kDeviceMayAsk = 4,
};

// The geometry of a floppy disk as the floppy driver reports and accepts it
// (FDGETPRM / FDSETPRM).
struct FloppyParameters {
    std::uint32_t totalSectors = 0;
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t heads = 0;
    std::uint32_t tracks = 0;
    std::uint32_t stretch = 0;
    std::uint8_t gap = 0;       // read/write gap
    std::uint8_t rate = 0;      // data rate code: 0 500 kbit/s, 1 300 kbit/s, 2 250 kbit/s
    std::uint8_t spec1 = 0;     // step rate and head unload time
    std::uint8_t formatGap = 0; // gap written between sectors when formatting

    bool operator==(const FloppyParameters&) const = default;
};

// One FORMAT TRACK command for the floppy controller: the six command bytes and
// the ID field the controller writes in front of each sector position.
struct FloppyFormatCommand {
    static constexpr std::size_t kIdFieldSize = 4; // cylinder, head, sector number, size code

    // FORMAT (MFM), head and unit select, size code, sectors per track, gap, fill
    // byte. The unit bits of byte 1 are left 0: the device fills in its own unit.
    std::array<std::uint8_t, 6> command{};
    std::vector<std::uint8_t> idFields;
    std::uint8_t rate = 0;      // data rate code, as in FloppyParameters
    std::uint32_t cylinder = 0; // the cylinder the head seeks to first

    bool operator==(const FloppyFormatCommand&) const = default;
};

// An open block device. Transfers are sequential: Read, ReadDirect, Write and
// Skip work at the current position and advance it; ReadAt and WriteAt leave it
// alone. Every call that can fail returns 0 or the errno value of the failure;
// short transfers are completed or reported as failures, and EINTR is retried.
class BlockDevice {
public:
    virtual ~BlockDevice() = default;

    // Reads `size` bytes; `done` tells how many arrived (fewer only at the end of
    // the device, or before a failure).
    virtual int Read(void* buffer, std::size_t size, std::size_t& done) = 0;
    // The same bypassing the page cache, so that a failure covers exactly the
    // sectors asked for and not the whole cache page around them. `size` must be
    // a multiple of the logical sector size; the buffer needs no alignment.
    virtual int ReadDirect(void* buffer, std::size_t size, std::size_t& done) = 0;
    virtual int Write(const void* buffer, std::size_t size) = 0;
    virtual int ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) = 0;
    virtual int WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) = 0;
    virtual int Seek(std::uint64_t offset) = 0;
    virtual int Skip(std::uint64_t bytes) = 0;
    virtual std::uint64_t Position() const = 0;
    // Writes what the system still buffers to the medium (fsync).
    virtual int Flush() = 0;
    // Closes the device; a failure is reported, the device is closed anyway.
    virtual int Close() = 0;

    virtual int Size(std::uint64_t& bytes) = 0;              // BLKGETSIZE64
    virtual int LogicalSectorSize(std::uint32_t& bytes) = 0; // BLKSSZGET
    virtual int RereadPartitions() = 0;                      // BLKRRPART
    // Claims the device exclusively (the system refuses while it is mounted);
    // released by Unlock or Close.
    virtual int Lock() = 0;
    virtual int Unlock() = 0;

    // True when the device was opened although it holds no medium: it answers
    // every transfer with ENOMEDIUM.
    virtual bool NoMedium() const = 0;
    // False once the device has gone (unplugged) or lost its medium.
    virtual bool StillPresent() const = 0;

    virtual int FloppyGetParameters(FloppyParameters& parameters) = 0;   // FDGETPRM
    virtual int FloppyFormatRaw(const FloppyFormatCommand& command) = 0; // FDRAWCMD
    // Formats one track through the driver's own format requests (FDSETPRM,
    // FDFMTBEG, FDFMTTRK, FDFMTEND); the driver numbers the sectors itself.
    virtual int FloppyFormatByDriver(const FloppyParameters& parameters, std::uint32_t cylinder,
                                     std::uint32_t head) = 0;
};

} // namespace platform
