// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/image/imagetrailer.h"
#include "core/settings/selfexesettings.h"
#include "platform/file.h"

#include <string>
#include <string_view>

// The wizard settings a self-extracting image file carries: the custom pictures'
// bytes, then the SELFEXESETTINGS section (version 003), just before the
// trailer. `imagePath` names the file in messages.

// The picture type ("BMP", "JPG", "PNG") that a picture file's name gives by
// its last four characters in any case; empty for any other name. Embedding a
// picture takes its type from here, so a preview must too.
std::string PictureTypeFromPath(std::string_view path);

// Appends the custom pictures and then the section text at the end of `file`,
// and sets `section` to the text's region. 0, or: -1 section write; windows
// picture -2 open, -3 read, -4 write, -5 close; about picture -6 to -9 likewise;
// -10 when the end of the file cannot be found.
int WriteEmbeddedSettings(platform::File& file, const std::string& imagePath,
                          const CSelfExeSettings& settings, FileRegion& section, CErrorInfo& error);

// Resets `settings`, then reads and parses the section and loads the embedded
// pictures, or the record's built-in ones for pictures the file does not embed.
// 0, or: -1 section unreadable, -2 newer version, -3/-4 windows picture
// read/load, -5 built-in windows picture, -6/-7 about picture read/load, -8
// built-in about picture, -9 not a settings section.
int ReadEmbeddedSettings(platform::File& file, const std::string& imagePath, const FileRegion& section,
                         CSelfExeSettings& settings, CErrorInfo& error);
