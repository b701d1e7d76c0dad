// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/associations/filetypes.h"

const FileType* FindFileType(const std::string& extension) {
    for (const FileType& type : kFileTypes) {
        if (extension == type.extension) {
            return &type;
        }
    }
    return nullptr;
}
