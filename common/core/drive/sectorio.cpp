// SPDX-License-Identifier: GPL-3.0-or-later
// The raw device layer of a drive: open and close, sequential reads and writes
// of sectors, what happens to sectors that cannot be read, locking, unmounting,
// and telling the system about new contents.
#include "core/drive/diskdrive.h"

#include "core/records/badsectormarker.h"
#include "platform/serviceerror.h"

#include <cerrno>
#include <sstream>
#include <strings.h>

namespace {

constexpr int kFloppyGeometryAttempts = 5;

// Errors that say the drive or its medium has gone: trying again cannot help.
bool IsGoneError(int error) {
    return error == ENOMEDIUM || error == ENODEV || error == ENXIO;
}

bool IsNoMediumError(int error) {
    return error == ENOMEDIUM || error == ENXIO || error == ENODEV;
}

} // namespace

int CDiskDrive::Open(std::uint32_t access) {
    m_access = access;
    const bool write = (access & kGenericWrite) != 0;
    if (m_protect && write && m_system->IsProtected(m_name)) {
        m_error.SetError(0, Msg::ProtectedDrive, m_name);
        return -1;
    }
    unsigned deviceAccess = ((access & kGenericRead) ? platform::kDeviceRead : 0u) |
                            (write ? platform::kDeviceWrite : 0u) | (m_mayAsk ? platform::kDeviceMayAsk : 0u);
    std::unique_ptr<platform::BlockDevice> device;
    m_openError = m_system->Open(m_name, deviceAccess, device);
    if (m_openError == platform::kServiceNeedsAuthorisation) {
        m_needsAuthorisation = true;
    }
    if (int error = m_openError; error != 0) {
        platform::BlockDeviceFacts facts;
        const bool refused = error == EACCES || error == EPERM;
        if (write && (error == EROFS || error == EPERM ||
                      (error == EACCES && m_system->Describe(m_name, facts) == 0 && facts.readOnly))) {
            // The system refuses to open a read-only medium for writing, with
            // one of these depending on the driver.
            SetSystemError(error, Msg::WriteProtected);
        } else if (refused) {
            SetSystemError(error, Msg::PermissionDenied);
        } else if (error == ENOMEDIUM) {
            SetSystemError(error, Msg::NoMedia);
        } else {
            SetSystemError(error, Msg::OpenFailed);
        }
        return -2;
    }
    m_device = std::move(device);
    m_open = true;
    m_needsAuthorisation = false;
    if (write) {
        m_device->Flush();
        if (m_kind == kLogicalDrive) {
            LockVolume(); // best effort: a failure stays in the error record only
        }
    }
    return 0;
}

int CDiskDrive::Close() {
    if (m_open && m_device && (m_access & kGenericWrite)) {
        m_device->Flush();
        if (m_kind == kLogicalDrive) {
            UnlockVolume();
        }
    }
    if (m_open && m_device) {
        int error = m_device->Close();
        m_device.reset();
        if (error != 0) {
            SetSystemError(error, Msg::CloseFailed);
            return -2;
        }
    }
    m_device.reset();
    m_open = false;
    return 0;
}

TransferBuffer CDiskDrive::BeginTransfer(bool allocate) {
    TransferBuffer buffer;
    if (allocate) {
        // Aligned for direct I/O and rounded up to whole pages, as aligned_alloc
        // requires; callers use BUFFERSIZE bytes of it.
        std::size_t size = (static_cast<std::size_t>(m_info.BUFFERSIZE) + 4095) / 4096 * 4096;
        buffer.reset(static_cast<std::uint8_t*>(std::aligned_alloc(4096, size == 0 ? 4096 : size)));
    }
    m_progress.Start(RangeToProcess(m_info).ByteLength(), m_info.IsFloppy() ? 1 : 0);
    return buffer;
}

bool CDiskDrive::FailedAsGone(int error) {
    return IsGoneError(error) || (m_device && !m_device->StillPresent());
}

int CDiskDrive::ReadSectors(void* buffer, std::uint32_t bytes, std::uint32_t& bytesRead, bool skip,
                            int attempts, std::uint64_t sector, std::uint32_t count) {
    bytesRead = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    int error = m_open && m_device ? 0 : EBADF;
    bool gone = false;
    // A block read again sector by sector goes around the page cache: a cached
    // read fails for the whole page around a bad sector, which would mark its
    // good neighbours bad too.
    bool direct = skip;
    for (int attempt = 0; attempt < attempts && error != EBADF; ++attempt) {
        const std::uint64_t position = m_device->Position();
        std::size_t done = 0;
        error = direct ? m_device->ReadDirect(out, bytes, done) : m_device->Read(out, bytes, done);
        if (error == EINVAL && direct) {
            direct = false; // a device that cannot read around its cache
            m_device->Seek(position);
            error = m_device->Read(out, bytes, done);
        }
        if (error == 0 && done < bytes && !m_device->StillPresent()) {
            // A removed disk shrinks to nothing: reads end early without an error.
            error = ENODEV;
        }
        if (error == 0) {
            bytesRead = static_cast<std::uint32_t>(done);
            m_progress.Add(done);
            return 0;
        }
        m_device->Seek(position);
        if (FailedAsGone(error)) {
            gone = true;
            break;
        }
    }
    FillBadSectorMarker(std::span<std::uint8_t>(out, bytes));
    if (gone) {
        // Marking the rest of a vanished disk as bad sectors would only produce an
        // image of markers: the caller stops instead.
        SetSystemError(error, error == ENOMEDIUM ? Msg::NoMedia : Msg::DriveRemoved);
        return -2;
    }
    if (skip && m_device) {
        m_device->Skip(bytes);
        bytesRead = bytes;
        m_progress.Add(bytes);
    }
    const auto code = static_cast<std::uint32_t>(attempts > 0 ? error : 0);
    if (count == 1) {
        m_error.SetError(code, Msg::ReadSectorFailed, sector + 1, m_name);
    } else {
        m_error.SetError(code, Msg::ReadBytesFailed, static_cast<int>(bytes), sector, m_name);
    }
    return -1;
}

int CDiskDrive::WriteSectors(const void* buffer, std::uint32_t bytes, std::uint32_t& bytesWritten,
                             std::uint64_t sector, std::uint32_t count) {
    bytesWritten = 0;
    int error = m_open && m_device && (m_access & kGenericWrite) ? m_device->Write(buffer, bytes) : EBADF;
    if (error != 0) {
        const auto code = static_cast<std::uint32_t>(error);
        if (error == EROFS || error == EPERM) {
            m_error.SetError(code, Msg::WriteProtected, m_name);
        } else if (count == 1) {
            m_error.SetError(code, Msg::WriteSectorFailed, sector + 1, m_name);
        } else {
            m_error.SetError(code, Msg::WriteBytesFailed, static_cast<int>(bytes), sector, m_name);
        }
        return -1;
    }
    bytesWritten = bytes;
    m_progress.Add(bytes);
    return 0;
}

int CDiskDrive::SetPosition(std::uint64_t byteOffset) {
    int error = m_open && m_device ? m_device->Seek(byteOffset) : EBADF;
    if (error != 0) {
        SetSystemError(error, Msg::SetFilePointerFailed);
        return -1;
    }
    return 0;
}

int CDiskDrive::Flush() {
    int error = m_open && m_device ? m_device->Flush() : EBADF;
    if (error != 0) {
        SetSystemError(error, Msg::WriteToFailed);
        return -1;
    }
    return 0;
}

int CDiskDrive::LockVolume() {
    int error = m_device ? m_device->Lock() : EBADF;
    if (error != 0) {
        SetSystemError(error, Msg::LockFailed);
        return -1;
    }
    return 0;
}

int CDiskDrive::UnlockVolume() {
    int error = m_device ? m_device->Unlock() : EBADF;
    if (error != 0) {
        SetSystemError(error, Msg::UnlockFailed);
        return -1;
    }
    return 0;
}

int CDiskDrive::DismountVolume() {
    std::vector<std::string> mountPoints;
    int error = m_system->MountPoints(m_name, mountPoints);
    // The most recent mount first: one mounted over another hides it.
    for (auto mount = mountPoints.rbegin(); error == 0 && mount != mountPoints.rend(); ++mount) {
        error = m_system->Unmount(*mount);
    }
    if (error != 0) {
        SetSystemError(error, Msg::DismountFailed);
        return -1;
    }
    return 0;
}

int CDiskDrive::UpdateProperties() {
    if (IsFloppyDevice() || m_kind == kLogicalDrive) {
        return 0;
    }
    int error = m_device ? m_device->RereadPartitions() : EBADF;
    // Devices without partition support (a loop device set up without partition
    // scanning) answer that they do not know the request.
    if (error != 0 && error != EINVAL && error != ENOTTY) {
        SetSystemError(error, Msg::UpdatePropertiesFailed);
        return -1;
    }
    return 0;
}

int CDiskDrive::DismountVolumes() {
    if (m_info.IsFloppy()) {
        return 0;
    }
    if (m_kind == kLogicalDrive) {
        return DismountVolume() == 0 ? 0 : -1;
    }
    if (m_info.MEDIATYPE.size() >= 5 && strncasecmp(m_info.MEDIATYPE.c_str(), "Fixed", 5) == 0) {
        return 0;
    }
    std::vector<platform::BlockDeviceFacts> devices;
    m_system->ListBlockDevices(devices);
    std::istringstream letters(m_driveLetters);
    std::string volumeName;
    while (letters >> volumeName) {
        std::string path = "/dev/" + volumeName;
        for (const platform::BlockDeviceFacts& device : devices) {
            if (device.kernelName == volumeName) {
                path = device.devicePath;
            }
        }
        CDiskDrive volume(*m_system);
        volume.m_name = path;
        volume.m_kind = kLogicalDrive;
        volume.m_mayAsk = m_mayAsk;
        if (volume.Open(kGenericWrite) != 0) {
            m_error = volume.m_error;
            return -2;
        }
        if (volume.DismountVolume() != 0) {
            m_error = volume.m_error;
            volume.Close();
            return -3;
        }
        if (volume.Close() != 0) {
            m_error = volume.m_error;
            return -4;
        }
    }
    return 0;
}

int CDiskDrive::QueryFloppyGeometry() {
    if (!IsFloppyDevice()) {
        return 0;
    }
    int error = m_device ? 0 : EBADF;
    for (int attempt = 0; attempt < kFloppyGeometryAttempts && m_device; ++attempt) {
        platform::FloppyParameters parameters;
        error = m_device->FloppyGetParameters(parameters);
        if (error == 0) {
            m_deviceSectors =
                static_cast<std::uint64_t>(parameters.tracks) * parameters.heads * parameters.sectorsPerTrack;
            return 0;
        }
    }
    if (IsNoMediumError(error) || (m_device && m_device->NoMedium())) {
        SetSystemError(error, Msg::NoMedia);
    } else {
        SetSystemError(error, Msg::DriveTypeFailed);
    }
    Close();
    return -1;
}
