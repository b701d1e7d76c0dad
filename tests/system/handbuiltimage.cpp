// SPDX-License-Identifier: GPL-3.0-or-later
#include "handbuiltimage.h"

#include "loopdevice.h"
#include "support/tempdir.h"

#include <cstdio>
#include <sstream>
#include <zlib.h>

namespace {

// Twelve 64-bit offsets fill the trailer's first 96 bytes, bytes 96 to 159 stay zero, and Write
// sets the last four.
constexpr std::size_t kTrailerSize = 164;

// Little-endian: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Little-endian in place; `at` must have room for eight bytes.
void SetU64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// One section: the XML declaration, the root with its version, one child a
// line (an empty one as an empty-element tag), lines ending in CR LF.
class Section {
public:
    // m_text never gets the closing root tag; Text adds it to a copy, so Text can be called more
    // than once and elements added after it.
    Section(const std::string& root, const std::string& version) : m_root(root) {
        m_text = "<?xml version=\"1.0\"?>\r\n<" + root + " version=\"" + version + "\">\r\n";
    }
    // An empty value becomes an empty-element tag, e.g. "<SERIALNUMBER/>".
    Section& Element(const std::string& name, const std::string& value) {
        m_text += value.empty() ? "<" + name + "/>\r\n" : "<" + name + ">" + value + "</" + name + ">\r\n";
        return *this;
    }
    Section& Element(const std::string& name, std::uint64_t value) {
        return Element(name, std::to_string(value));
    }
    Section& Open(const std::string& name) {
        m_text += "<" + name + ">\r\n";
        return *this;
    }
    Section& Close(const std::string& name) {
        m_text += "</" + name + ">\r\n";
        return *this;
    }
    std::string Text() const { return m_text + "</" + m_root + ">\r\n"; }

private:
    std::string m_root;
    std::string m_text;
};

} // namespace

// A run of equal bytes becomes the byte twice and then a count of further repeats, 0 to 255; other
// bytes are copied. Example: 41 41 41 41 42 gives 41 41 02 42, a run of exactly two gives x x 00,
// and a run longer than 257 continues as a new run or a single byte.
std::vector<std::uint8_t> RunLengthEncoded(const std::uint8_t* block, std::size_t size) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < size) {
        if (i + 1 < size && block[i + 1] == block[i]) {
            const std::uint8_t x = block[i];
            std::size_t count = 0;
            while (i + 2 + count < size && count < 255 && block[i + 2 + count] == x) {
                ++count;
            }
            out.insert(out.end(), {x, x, static_cast<std::uint8_t>(count)});
            i += 2 + count;
        } else {
            out.push_back(block[i]);
            ++i;
        }
    }
    return out;
}

bool HandBuiltImage::Write(const std::string& path, std::string& problem) {
    // The data region.
    std::vector<std::uint8_t> file;
    std::string name;
    if (data == Data::Plain) {
        file = sectors;
    } else if (data == Data::Rle) {
        name = "RLE";
        // Each blockSize piece (the last may be shorter) becomes a little-endian 1, the encoded
        // length and the encoded bytes; blockSize must be nonzero, or `at` never advances.
        for (std::size_t at = 0; at < sectors.size(); at += blockSize) {
            const std::size_t size = std::min<std::size_t>(blockSize, sectors.size() - at);
            const std::vector<std::uint8_t> encoded = RunLengthEncoded(sectors.data() + at, size);
            PutU32(file, 1);
            PutU32(file, static_cast<std::uint32_t>(encoded.size()));
            file.insert(file.end(), encoded.begin(), encoded.end());
        }
    } else {
        name = "bzip2";
        // bzip2 runs on a temporary copy of the sectors; both temporary files are removed whatever
        // happened, and an empty result counts as a failure.
        const std::string raw = path + ".raw";
        WriteWholeFile(raw, sectors);
        std::string output;
        const int status = RunCommand("bzip2 -9 -c '" + raw + "' > '" + path + ".bz2'", &output);
        std::remove(raw.c_str());
        file = ReadWholeFile(path + ".bz2");
        std::remove((path + ".bz2").c_str());
        if (status != 0 || file.empty()) {
            problem = "bzip2 failed: " + output;
            return false;
        }
    }
    // Both the data region's end offset and, for compressed kinds, the COMPRESSEDSIZE below.
    dataEnd = file.size();
    const std::uint64_t uncompressed = sectors.size();

    Section drive("DRIVEINFO", "003");
    // SECTORSTOTAL is the sector data's size divided by 512, rounded down.
    drive.Element("INTERFACETYPE", "USB")
        .Element("MEDIATYPE", "Removable Media")
        .Element("VENDORNAME", "Hand")
        .Element("PRODUCTNAME", "Built")
        .Element("PRODUCTREVISION", "1.0")
        .Element("SERIALNUMBER", "")
        .Element("DRIVETYPE", "Physical Drive")
        .Element("DRIVETYPEICON", 7)
        .Element("BYTESPERSEC", 512)
        .Element("SECTORSTOTAL", uncompressed / 512)
        .Element("SECTORSUSED", sectorsUsed)
        .Element("BUFFERSIZE", blockSize);
    Section table("PARTITIONINFO", "001");
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        const Partition& p = partitions[i];
        table.Open("PARTITION")
            .Element("NUMBER", i + 1)
            .Element("STARTINGOFFSET", p.startSector * 512)
            .Element("LENGTH", p.sectors * 512)
            .Element("HIDDENSECTORS", p.startSector)
            .Element("BOOTINDICATOR", p.boot)
            .Element("RECOGNIZED", 1)
            .Element("TYPE", p.type)
            .Close("PARTITION");
    }
    std::string partitionText = table.Text();
    // Section always writes a separate closing root tag, so an empty table is written by hand as
    // an empty-element root.
    if (partitions.empty()) {
        partitionText = "<?xml version=\"1.0\"?>\r\n<PARTITIONINFO version=\"001\"/>\r\n";
    }
    Section facts("FILEINFO", "001");
    if (data != Data::Plain) {
        char ratio[32];
        // The compressed size as a percentage of the uncompressed, computed in float: 1000 bytes
        // of 4000 gives "25.000000".
        std::snprintf(
            ratio, sizeof ratio, "%.6f",
            static_cast<double>(static_cast<float>(dataEnd) * 100.0f / static_cast<float>(uncompressed)));
        // A non-empty `algorithm` overrides the name; the level is 1 for RLE and 9 for bzip2,
        // matching "bzip2 -9" above.
        facts.Element("COMPRESSIONALGORITHM", algorithm.empty() ? name : algorithm)
            .Element("COMPRESSIONLEVEL", data == Data::Rle ? 1 : 9)
            .Element("COMPRESSEDSIZE", dataEnd)
            .Element("COMPRESSIONRATIO", ratio);
    }
    // The checksum is zlib's CRC-32 of the uncompressed sectors, not of the data region.
    facts.Element("DESCRIPTION", description)
        .Element("UNCOMPRESSEDSIZE", uncompressed)
        .Element("CREATIONTIME", 1700000000)
        .Element("CRC32", crc32(0L, sectors.data(), static_cast<uInt>(sectors.size())));

    // The sections follow the data region without gaps, the trailer ends the
    // file; each pair of offsets is a region's start and its end.
    std::uint64_t offsets[12] = {0, 0, 0, dataEnd};
    // Pair 0 stays zero and pair 1 is the data region (0, dataEnd); the sections fill pairs 2 to 4
    // in the order drive, partitions, file facts, and pair 5 stays zero. Example: dataEnd 2048 and
    // a 300-byte drive section give pair 2 as (2048, 2348).
    std::uint64_t at = dataEnd;
    int pair = 2;
    for (const std::string& text : {drive.Text(), partitionText, facts.Text()}) {
        offsets[2 * pair] = at;
        file.insert(file.end(), text.begin(), text.end());
        at += text.size();
        offsets[2 * pair + 1] = at;
        ++pair;
    }
    std::uint8_t trailer[kTrailerSize] = {};
    for (int i = 0; i < 12; ++i) {
        SetU64(trailer + 8 * i, offsets[i]);
    }
    trailer[160] = data == Data::Plain ? 1 : 2; // kind
    trailer[161] = 3;                           // version
    trailer[162] = 0x66;                        // signature 0xBB66
    trailer[163] = 0xBB;
    // The trailer is the file's last 164 bytes, so it starts at the file size minus kTrailerSize.
    file.insert(file.end(), trailer, trailer + kTrailerSize);
    WriteWholeFile(path, file);
    return true;
}
