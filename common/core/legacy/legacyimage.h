// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/records/driveinfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CImageFile;

// How a Plinthor file holds its floppy, told by the name's last four
// characters whatever their case: ".img" the sectors as they are, ".exe" a
// program carrying a bzip2 stream, anything else (".imz") a bzip2 stream.
enum class LegacyForm { Raw, Compressed, Program };
LegacyForm LegacyFormOf(const std::string& path);

// Where the bzip2 stream of a Plinthor program starts: the first place of the
// stream header with its block marker ("BZh91AY") in `head`, else head's size.
std::size_t LegacyStreamStart(std::span<const std::uint8_t> head);

// The largest floppy a Plinthor file can hold, and how far into a Plinthor
// program its stream may start.
inline constexpr std::size_t kLegacyMaxData = 2097152;
inline constexpr std::size_t kLegacyProgramSearch = 524288;

// A floppy from a Plinthor file, read whole into memory, with the drive facts
// its trailer and first sectors give; then written into an image file of this
// program.
//
// Only complete files load: the trailer must be a Plinthor 2.x one that gives
// the floppy's geometry, and the file must hold exactly the floppy's bytes,
// so that a damaged file never turns into an image that looks whole.
class CLegacyImage {
public:
    // 0 or a negative number with the text in Error().
    int Load(const std::string& path);

    const DriveInfo& Drive() const { return m_drive; }
    const std::string& Description() const { return m_description; }
    std::span<const std::uint8_t> Data() const { return m_data; }
    const CErrorInfo& Error() const { return m_error; }

    // Writes the floppy, one track a block, into `image`, whose file name (and
    // for a self-extracting file its wizard settings) the caller has set. The
    // file is closed in any case; on failure the text is the image's Error().
    int WriteTo(CImageFile& image) const;

private:
    int ReadData(const std::string& path, LegacyForm form, std::uint64_t fileSize, std::uint64_t streamStart);
    int Fail(int result, std::uint32_t code, Msg message, const std::string& path);

    DriveInfo m_drive;
    std::string m_description;
    std::vector<std::uint8_t> m_data;
    CErrorInfo m_error;
};
