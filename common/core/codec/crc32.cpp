// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/crc32.h"

#include "core/codec/crc32engine.h"

#include <zlib.h>

void Crc32::Update(const void* data, std::size_t length) {
    // A zero length leaves the value unchanged without calling the engine.
    if (length > 0) {
        m_value = Crc32Continue(m_value, static_cast<const unsigned char*>(data), length);
    }
}

std::uint32_t Crc32::Of(const void* data, std::size_t length) {
    Crc32 crc;
    crc.Update(data, length);
    return crc.Value();
}

void Crc32::Append(std::uint32_t crc, std::uint64_t length) {
    if (length > 0) {
        // crc32_combine joins the two CRCs using only the appended length. Appending zero bytes is
        // skipped, so the value stays unchanged.
        m_value = static_cast<std::uint32_t>(crc32_combine(m_value, crc, static_cast<z_off_t>(length)));
    }
}
