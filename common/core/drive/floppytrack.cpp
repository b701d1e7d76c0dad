// SPDX-License-Identifier: GPL-3.0-or-later
// Formatting and verifying single floppy tracks.
#include "core/drive/diskdrive.h"

#include "core/drive/floppyformat.h"

#include <cerrno>
#include <vector>

int CDiskDrive::FormatTrack(std::uint32_t cylinder, std::uint32_t head, std::uint32_t cylinders,
                            std::uint32_t sectorsPerTrack, const std::vector<std::uint32_t>& badSectors) {
    if (!IsFloppyDevice()) {
        return 0;
    }
    FloppyFormatRequest request;
    if (!BuildFormatRequest(cylinder, head, cylinders, sectorsPerTrack, badSectors, request)) {
        m_error.SetError(0, Msg::FloppyFormatUnsupported, static_cast<int>(cylinders),
                         static_cast<int>(sectorsPerTrack));
        return -1;
    }
    const FloppyFormat& format = *FindFloppyFormat(cylinders, sectorsPerTrack);
    int error = m_open && m_device && (m_access & kGenericWrite) ? 0 : EBADF;
    m_formatByDriver = false;
    if (error == 0 && !m_rawFormatUnavailable) {
        // Raw controller commands write the ID fields exactly as requested.
        error = m_device->FloppyFormatRaw(ControllerCommand(request, format));
        m_rawFormatUnavailable = error == EOPNOTSUPP || error == ENOTTY;
        if (m_rawFormatUnavailable) {
            error = 0;
        }
    }
    if (error == 0 && m_rawFormatUnavailable) {
        // Kernels built without raw floppy commands format through the driver,
        // which numbers the sectors itself.
        error = m_device->FloppyFormatByDriver(format.driver, cylinder, head);
        m_formatByDriver = true;
    }
    if (error != 0) {
        const auto code = static_cast<std::uint32_t>(error);
        if (error == EROFS) {
            m_error.SetError(code, Msg::WriteProtected, m_name);
        } else if (error == ENOMEDIUM || error == ENXIO || error == ENODEV) {
            m_error.SetError(code, Msg::NoMedia, m_name);
        } else if (error == EOPNOTSUPP || error == ENOTTY || error == EINVAL) {
            m_error.SetError(code, Msg::CommandUnsupported, m_name);
        } else {
            m_error.SetError(code, Msg::FormatTrackFailed, static_cast<int>(cylinder), static_cast<int>(head),
                             m_name);
        }
        return -1;
    }
    return 0;
}

int CDiskDrive::VerifyTrack(std::uint32_t bytes, std::uint32_t cylinder, std::uint32_t head,
                            std::uint32_t /*firstSector*/, std::uint32_t /*count*/) {
    if (!IsFloppyDevice()) {
        return 0;
    }
    // Read from the medium, not from the cache that still holds what was just
    // written; the data are not compared.
    std::vector<std::uint8_t> scratch(bytes);
    std::size_t done = 0;
    int error = m_open && m_device ? m_device->ReadDirect(scratch.data(), bytes, done) : EBADF;
    if (error == 0 && done != bytes) {
        error = EIO;
    }
    if (error != 0) {
        m_error.SetError(static_cast<std::uint32_t>(error), Msg::VerifyTrackFailed,
                         static_cast<int>(cylinder), static_cast<int>(head), m_name);
        return -1;
    }
    return 0;
}
