// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fat/bootfiles.h"

#include "core/codec/crc32.h"
#include "platform/file.h"
#include "platform/filesystem.h"

// Each file pairs its folder name with its root directory form: the name padded with spaces to
// eight characters, then the three-character extension.
const BootFileSet kNtBootFiles{
    "NT", {{{"NTLDR", "NTLDR      "}, {"NTDETECT.COM", "NTDETECTCOM"}, {"BOOT.INI", "BOOT    INI"}}}};
const BootFileSet kMsDosBootFiles{
    "MS-DOS", {{{"IO.SYS", "IO      SYS"}, {"MSDOS.SYS", "MSDOS   SYS"}, {"COMMAND.COM", "COMMAND COM"}}}};
const BootFileSet kIbmBootFiles{
    "IBM PC-DOS",
    {{{"IBMBIO.COM", "IBMBIO  COM"}, {"IBMDOS.COM", "IBMDOS  COM"}, {"COMMAND.COM", "COMMAND COM"}}}};

namespace {

struct KnownFile {
    std::uint32_t crc;
    std::size_t offset;
};

// Each entry pairs the CRC-32 of a whole file with the offset of the one byte AdjustKnownBootFile
// replaces.
constexpr KnownFile kKnownFiles[] = {{0x94C56DF7, 938}, {0x80E057FC, 25872}};
constexpr std::uint8_t kShortJump = 0xEB;

// A path counts only when it names a regular file and opening it for reading succeeds. The opened
// file is not kept.
bool Readable(const std::string& path) {
    if (!platform::IsRegularFile(path)) {
        return false;
    }
    platform::File file;
    return file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting);
}

// The first unreadable file ends the check, so a set counts only when all three of its files pass.
bool SetPresent(const std::string& folder, const BootFileSet& set) {
    for (const BootFileSet::File& file : set.files) {
        if (!Readable(BootFilePath(folder, file.name))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string BootFilePath(const std::string& folder, const char* name) {
    // When no case-insensitive match exists, the set's own spelling is used. The caller still gets
    // a path, and opening it then fails.
    std::string found = platform::FindInFolderIgnoringCase(folder, name);
    if (found.empty()) {
        found = name;
    }
    if (folder.empty()) {
        return found;
    }
    // A slash is added only when needed: folder "sys" or "sys/" with "io.sys" both give
    // "sys/io.sys".
    return folder + (folder.back() == '/' ? "" : "/") + found;
}

BootFileDetection DetectBootFiles(const std::string& folder) {
    BootFileDetection detection;
    // The three sets are checked independently, so several flags can be set. The version still
    // names just the one set BootFileSetToInstall picks.
    detection.flags.nt = SetPresent(folder, kNtBootFiles);
    detection.flags.msDos = SetPresent(folder, kMsDosBootFiles);
    detection.flags.ibm = SetPresent(folder, kIbmBootFiles);
    if (const BootFileSet* set = BootFileSetToInstall(detection.flags)) {
        detection.version = set->version;
    }
    return detection;
}

const BootFileSet* BootFileSetToInstall(BootSystemFlags flags) {
    if (flags.nt) {
        return &kNtBootFiles;
    }
    if (flags.msDos) {
        return &kMsDosBootFiles;
    }
    if (flags.ibm) {
        return &kIbmBootFiles;
    }
    return nullptr;
}

void AdjustKnownBootFile(std::span<std::uint8_t> content) {
    const std::uint32_t crc = Crc32::Of(content.data(), content.size());
    for (const KnownFile& known : kKnownFiles) {
        // The offset test keeps a short buffer whose CRC happens to match from being written past
        // its end. Content that matches neither entry stays unchanged.
        if (crc == known.crc && known.offset < content.size()) {
            content[known.offset] = kShortJump;
        }
    }
}
