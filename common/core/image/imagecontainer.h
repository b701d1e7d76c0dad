// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/image/imagetrailer.h"
#include "core/image/infosections.h"
#include "core/records/driveinfo.h"
#include "core/records/partitioninfo.h"
#include "core/xml/xmlsection.h"
#include "platform/file.h"

#include <string>

// What the trailer and the three info sections of a container file describe.
struct ImageContainer {
    ImageTrailer trailer;
    DriveInfo drive;
    PartitionList partitions;
    ImageFileInfo file;
};

// The steps below return 0 on success and a negative number on failure, with
// the text in `error`; `path` names the file in messages.

// Reads and checks the last 164 bytes: the signature, the version, the kind,
// that every region lies before the trailer with no end before its start and
// shares no byte with another, and that a self-extracting file's stub ends
// before its data starts.
int ReadImageTrailer(platform::File& file, const std::string& path, ImageTrailer& trailer, CErrorInfo& error);
// Reads the bytes of the section `section` (its root name, for messages), at
// most kMaxSectionSize bytes.
int ReadImageSection(platform::File& file, const std::string& path, const FileRegion& region,
                     std::string_view section, std::string& text, CErrorInfo& error);
// Reads the trailer, then DRIVEINFO, PARTITIONINFO and FILEINFO, stopping at the
// first failure. SELFEXESETTINGS is left to the caller.
int ReadContainerInfo(platform::File& file, const std::string& path, ImageContainer& container,
                      CErrorInfo& error);
// Turns a section reader's verdict into the message for `path`.
int ReportSectionStatus(SectionStatus status, std::string_view section, const std::string& path,
                        CErrorInfo& error);

// Appends text at the end of the file and records where it went.
int AppendImageSection(platform::File& file, const std::string& path, std::string_view text,
                       FileRegion& region, CErrorInfo& error);
// Appends DRIVEINFO, PARTITIONINFO and FILEINFO and records them in the trailer.
int AppendContainerInfo(platform::File& file, const std::string& path, ImageContainer& container,
                        CErrorInfo& error);
// Appends the 164-byte trailer.
int AppendImageTrailer(platform::File& file, const std::string& path, const ImageTrailer& trailer,
                       CErrorInfo& error);

// Derives the facts of a raw image from its size and first bytes.
int ReadRawImageInfo(platform::File& file, const std::string& path, DriveInfo& drive,
                     PartitionList& partitions, CErrorInfo& error);
