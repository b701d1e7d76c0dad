// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

// The four file types the program opens, with the names the desktop knows them by.
struct FileType {
    const char* extension; // ".ifc"
    int iconIndex;
    const char* progId;      // also names the MIME type
    const char* description; // the MIME type's comment
    const char* mimeType;
};

inline constexpr std::array<FileType, 4> kFileTypes = {{
    {".img", 1, "DravelonRawImageFile", "Dravelon Raw Image File", "application/x-dravelon-raw-image-file"},
    {".ifu", 2, "DravelonUncompressedImageFile", "Dravelon Uncompressed Image File",
     "application/x-dravelon-uncompressed-image-file"},
    {".ifc", 3, "DravelonCompressedImageFile", "Dravelon Compressed Image File",
     "application/x-dravelon-compressed-image-file"},
    {".ssf", 4, "DravelonSkerrowSettingsFile", "Dravelon Skerrow Settings File",
     "application/x-dravelon-skerrow-settings-file"},
}};

// The type of an extension; nullptr for any other.
const FileType* FindFileType(const std::string& extension);
