// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CImageFile;
class UserInterface;

// The texts of the main window's "Image File Information" group for an image
// file whose facts have been read. "-" stands for a fact the image does not
// record.
struct ImageInformation {
    std::string description;
    std::string sectors;      // grouped total sectors
    std::string size;         // "1.41 MB (Uncompressed)" or "compressed / uncompressed (algorithm ratio)"
    std::string creationTime; // local date and time
    std::string checksum;     // CRC-32
    bool physical = false;    // an image of a whole disk (else of a volume)
    std::string typeLabel;    // "Type" for a volume, "Model Name" for a disk
    std::string type;
    // A volume's image:
    std::string volumeName;
    std::string volumeSerial;
    std::string freeSpace;
    // Both; for a disk's image the first partition's:
    std::string fileSystem;
    std::string active;
    // A disk's image: one entry per partition ("Partition 1", ...).
    std::vector<std::string> partitions;

    bool operator==(const ImageInformation&) const = default;
};

// The facts of one partition of a disk's image.
struct PartitionInformation {
    std::string offset; // byte count
    std::string length;
    std::string fileSystem;
    std::string active;

    bool operator==(const PartitionInformation&) const = default;
};

ImageInformation DescribeImage(const CImageFile& image);
// False when the image has no partition with that (0-based) index.
bool DescribePartition(const CImageFile& image, std::size_t index, PartitionInformation& information);

// Names `image` and reads its facts, to show them: a path that names no file
// (a folder, a device) is refused with a clear message; a file that cannot be
// opened or read shows the image's error text. True when the facts are read.
bool ReadImageForDisplay(UserInterface& ui, const std::string& path, CImageFile& image);
