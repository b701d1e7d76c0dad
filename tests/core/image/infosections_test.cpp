// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/infosections.h"

#include <gtest/gtest.h>

namespace {

// The product name holds <, > and &, which exercise escaping, and the revision is empty, which
// exercises the self-closing element. The volume fields stay unset.
DriveInfo UsbStick() {
    DriveInfo d;
    d.DRIVETYPE = kDriveTypePhysical;
    d.DRIVETYPEICON = kDrivePhysical;
    d.INTERFACETYPE = "USB";
    d.MEDIATYPE = "Removable Media";
    d.VENDORNAME = "Ardent";
    d.PRODUCTNAME = "Stick <2GB> & co";
    d.PRODUCTREVISION = "";
    d.SERIALNUMBER = "0042";
    d.BYTESPERSEC = 512;
    d.SECTORSTOTAL = 4000000;
    d.SECTORSUSED = 63;
    d.BUFFERSIZE = 1048576;
    return d;
}

// The section is written with CRLF line ends, version "003" and a fixed element order: interface
// facts, drive type, icon, then the sector counts and buffer size. A physical drive gets no volume
// elements, and an empty string becomes a single self-closing element.
TEST(InfoSectionsTest, DriveInfoOfAPhysicalDriveIsExactlyThisText) {
    const std::string expected = "<?xml version=\"1.0\"?>\r\n"
                                 "<DRIVEINFO version=\"003\">\r\n"
                                 "<INTERFACETYPE>USB</INTERFACETYPE>\r\n"
                                 "<MEDIATYPE>Removable Media</MEDIATYPE>\r\n"
                                 "<VENDORNAME>Ardent</VENDORNAME>\r\n"
                                 "<PRODUCTNAME>Stick &lt;2GB&gt; &amp; co</PRODUCTNAME>\r\n"
                                 "<PRODUCTREVISION/>\r\n"
                                 "<SERIALNUMBER>0042</SERIALNUMBER>\r\n"
                                 "<DRIVETYPE>Physical Drive</DRIVETYPE>\r\n"
                                 "<DRIVETYPEICON>7</DRIVETYPEICON>\r\n"
                                 "<BYTESPERSEC>512</BYTESPERSEC>\r\n"
                                 "<SECTORSTOTAL>4000000</SECTORSTOTAL>\r\n"
                                 "<SECTORSUSED>63</SECTORSUSED>\r\n"
                                 "<BUFFERSIZE>1048576</BUFFERSIZE>\r\n"
                                 "</DRIVEINFO>\r\n";
    EXPECT_EQ(WriteDriveInfoSection(UsbStick()), expected);

    DriveInfo back;
    // Reading the exact text back must give a DriveInfo equal to the one written, so the writer
    // and reader agree on every field, escapes included.
    ASSERT_EQ(ReadDriveInfoSection(expected, back), SectionStatus::Ok);
    EXPECT_EQ(back, UsbStick());
}

// For a floppy, the volume elements come first and the interface elements are left out.
// VOLUMESERIAL is written in decimal: 0xDEADBEEF becomes 3735928559. BYTESPERSEC is never set, yet
// it is written as 512.
TEST(InfoSectionsTest, DriveInfoOfAFloppyCarriesVolumeFacts) {
    DriveInfo d;
    d.DRIVETYPE = kDriveTypeFloppy;
    d.DRIVETYPEICON = kDriveFloppy;
    d.VOLUMENAME = "BOOT";
    d.FILESYSTEMNAME = "FAT12";
    d.VOLUMESERIAL = 0xDEADBEEF;
    d.FREEDISKSPACE = 1000;
    d.SECTORSTOTAL = d.SECTORSUSED = 2880;
    d.BUFFERSIZE = 4096; // replaced by the track size when read back
    const std::string expected = "<?xml version=\"1.0\"?>\r\n"
                                 "<DRIVEINFO version=\"003\">\r\n"
                                 "<VOLUMENAME>BOOT</VOLUMENAME>\r\n"
                                 "<FILESYSTEMNAME>FAT12</FILESYSTEMNAME>\r\n"
                                 "<VOLUMESERIAL>3735928559</VOLUMESERIAL>\r\n"
                                 "<FREEDISKSPACE>1000</FREEDISKSPACE>\r\n"
                                 "<DRIVETYPE>Floppy Disk</DRIVETYPE>\r\n"
                                 "<DRIVETYPEICON>4</DRIVETYPEICON>\r\n"
                                 "<BYTESPERSEC>512</BYTESPERSEC>\r\n"
                                 "<SECTORSTOTAL>2880</SECTORSTOTAL>\r\n"
                                 "<SECTORSUSED>2880</SECTORSUSED>\r\n"
                                 "<BUFFERSIZE>4096</BUFFERSIZE>\r\n"
                                 "</DRIVEINFO>\r\n";
    EXPECT_EQ(WriteDriveInfoSection(d), expected);

    DriveInfo back;
    ASSERT_EQ(ReadDriveInfoSection(expected, back), SectionStatus::Ok);
    // 9216 is 18 × 512, one track of a 1.44 MB floppy. FloppyFlag is set by the reader from the
    // drive type, since the text carries no element for it.
    EXPECT_EQ(back.BUFFERSIZE, 9216u);
    EXPECT_EQ(back.Formatter.FloppyFlag, 1u);
    EXPECT_TRUE(back.INTERFACETYPE.empty());
    EXPECT_EQ(back.VOLUMESERIAL, 0xDEADBEEFu);
}

// AddPartition gives the first entry number 1. RECOGNIZED is written as 0 although it is never
// set. An empty list is written as a self-closing PARTITIONINFO root, which reads back as an empty
// list.
TEST(InfoSectionsTest, PartitionInfoIsExactlyThisText) {
    PartitionList list;
    CPartitionInfo p;
    p.StartingOffset = 32256;
    p.PartitionLength = 1048576;
    p.HiddenSectors = 63;
    p.PartitionType = 6;
    p.BootIndicator = 128;
    AddPartition(list, p);
    const std::string expected = "<?xml version=\"1.0\"?>\r\n"
                                 "<PARTITIONINFO version=\"001\">\r\n"
                                 "<PARTITION>\r\n"
                                 "<NUMBER>1</NUMBER>\r\n"
                                 "<STARTINGOFFSET>32256</STARTINGOFFSET>\r\n"
                                 "<LENGTH>1048576</LENGTH>\r\n"
                                 "<HIDDENSECTORS>63</HIDDENSECTORS>\r\n"
                                 "<BOOTINDICATOR>128</BOOTINDICATOR>\r\n"
                                 "<RECOGNIZED>0</RECOGNIZED>\r\n"
                                 "<TYPE>6</TYPE>\r\n"
                                 "</PARTITION>\r\n"
                                 "</PARTITIONINFO>\r\n";
    EXPECT_EQ(WritePartitionInfoSection(list), expected);
    PartitionList back;
    ASSERT_EQ(ReadPartitionInfoSection(expected, back), SectionStatus::Ok);
    EXPECT_EQ(back, list);

    EXPECT_EQ(WritePartitionInfoSection({}),
              "<?xml version=\"1.0\"?>\r\n<PARTITIONINFO version=\"001\"/>\r\n");
    ASSERT_EQ(ReadPartitionInfoSection(WritePartitionInfoSection({}), back), SectionStatus::Ok);
    EXPECT_TRUE(back.empty());
}

// An entry's place in the list is its number minus one, whatever order the entries come in the
// text. Numbers 3 and 1 give a list of three entries: types 7, 0 and 131.
TEST(InfoSectionsTest, PartitionsArePlacedByTheirNumber) {
    const std::string text = "<?xml version=\"1.0\"?><PARTITIONINFO version=\"001\">"
                             "<PARTITION><NUMBER>3</NUMBER><TYPE>131</TYPE></PARTITION>"
                             "<PARTITION><NUMBER>1</NUMBER><TYPE>7</TYPE></PARTITION>"
                             "</PARTITIONINFO>";
    PartitionList back;
    ASSERT_EQ(ReadPartitionInfoSection(text, back), SectionStatus::Ok);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].PartitionType, 7);
    EXPECT_EQ(back[1].PartitionType, 0);
    EXPECT_EQ(back[2].PartitionType, 131);
    EXPECT_EQ(back[2].PartitionNumber, 3u);
    // The skipped number is an empty entry that keeps its number, so that the
    // list is written as a section that reads back the same (an entry written
    // with number 0 would make the rewritten file unreadable).
    EXPECT_EQ(back[1].PartitionNumber, 2u);
    PartitionList again;
    ASSERT_EQ(ReadPartitionInfoSection(WritePartitionInfoSection(back), again), SectionStatus::Ok);
    EXPECT_EQ(again, back);
}

// With a second argument of 2, the compression elements are written. The ratio uses six decimals
// (24.430000) and the CRC is written in decimal (0xCBF43926 becomes 3421780262).
TEST(InfoSectionsTest, FileInfoIsExactlyThisText) {
    ImageFileInfo f;
    f.CompressionAlgorithm = "bzip2";
    f.CompressionLevel = 9;
    f.CompressedSize = 256;
    f.CompressionRatio = 24.43f;
    f.Description = "";
    f.UncompressedSize = 1474560;
    f.CreationTime = 1700000000;
    f.Crc32 = 0xCBF43926;
    const std::string compressed = "<?xml version=\"1.0\"?>\r\n"
                                   "<FILEINFO version=\"001\">\r\n"
                                   "<COMPRESSIONALGORITHM>bzip2</COMPRESSIONALGORITHM>\r\n"
                                   "<COMPRESSIONLEVEL>9</COMPRESSIONLEVEL>\r\n"
                                   "<COMPRESSEDSIZE>256</COMPRESSEDSIZE>\r\n"
                                   "<COMPRESSIONRATIO>24.430000</COMPRESSIONRATIO>\r\n"
                                   "<DESCRIPTION/>\r\n"
                                   "<UNCOMPRESSEDSIZE>1474560</UNCOMPRESSEDSIZE>\r\n"
                                   "<CREATIONTIME>1700000000</CREATIONTIME>\r\n"
                                   "<CRC32>3421780262</CRC32>\r\n"
                                   "</FILEINFO>\r\n";
    EXPECT_EQ(WriteFileInfoSection(f, 2), compressed);
    ImageFileInfo back;
    ASSERT_EQ(ReadFileInfoSection(compressed, back), SectionStatus::Ok);
    EXPECT_EQ(back, f);

    // With 1, the compression elements are left out, so reading the section back leaves
    // CompressionAlgorithm empty. The & inside the description is escaped while CR and LF are
    // written as they are.
    f.Description = "Line one\r\nA & B";
    const std::string plain = "<?xml version=\"1.0\"?>\r\n"
                              "<FILEINFO version=\"001\">\r\n"
                              "<DESCRIPTION>Line one\r\nA &amp; B</DESCRIPTION>\r\n"
                              "<UNCOMPRESSEDSIZE>1474560</UNCOMPRESSEDSIZE>\r\n"
                              "<CREATIONTIME>1700000000</CREATIONTIME>\r\n"
                              "<CRC32>3421780262</CRC32>\r\n"
                              "</FILEINFO>\r\n";
    EXPECT_EQ(WriteFileInfoSection(f, 1), plain);
    back = {};
    ASSERT_EQ(ReadFileInfoSection(plain, back), SectionStatus::Ok);
    EXPECT_EQ(back.Description, "Line one\r\nA & B"); // line ends kept as written
    EXPECT_TRUE(back.CompressionAlgorithm.empty());
}

// A description typed with control characters (a bell, an escape sequence)
// must not make a document other XML readers refuse: XML 1.0 holds none but
// tab, line feed and carriage return, not even as a reference.
TEST(InfoSectionsTest, DescriptionDropsWhatXmlCannotHold) {
    ImageFileInfo f;
    // BEL (0x07), ESC (0x1b) and NUL are dropped. Tab, CR and LF are kept, and so is DEL (0x7f),
    // which is at least 0x20 and may appear in XML 1.0.
    f.Description = std::string("bell\x07 esc\x1b[1m nul") + '\0' + "\ttab\r\nend\x7f";
    const std::string section = WriteFileInfoSection(f, 1);
    for (char c : section) {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte must be at least 0x20 or one of the three whitespace characters, so multibyte
        // UTF-8 bytes pass this check.
        EXPECT_TRUE(byte >= 0x20 || c == '\t' || c == '\n' || c == '\r') << "byte " << int{byte};
    }
    ImageFileInfo back;
    ASSERT_EQ(ReadFileInfoSection(section, back), SectionStatus::Ok);
    EXPECT_EQ(back.Description, "bell esc[1m nul\ttab\r\nend\x7f");
}

// 4294967297 is 2^32 + 1. The reader keeps only the low 32 bits, so the value read is 1 and not an
// error.
TEST(InfoSectionsTest, CreationTimeKeepsItsLow32Bits) {
    ImageFileInfo back;
    ASSERT_EQ(ReadFileInfoSection(
                  "<FILEINFO version=\"001\"><CREATIONTIME>4294967297</CREATIONTIME></FILEINFO>", back),
              SectionStatus::Ok);
    EXPECT_EQ(back.CreationTime, 1);
}

// A version 001 section sets SECTORSTOTAL, SECTORSUSED and BUFFERSIZE to 1, but the reader
// replaces all three with values derived from the geometry elements. The total is C × H × S = 80 ×
// 2 × 18 = 2880. In the first case, used is 40 × 2 × 18 + 1 × 18 = 1458, and the buffer is S × 512
// = 9216.
TEST(InfoSectionsTest, Version1DriveInfoDerivesCountsFromGeometry) {
    struct Case {
        std::uint64_t c, h, s, cu, tu;
        std::uint64_t total, used;
    };
    const Case cases[] = {
        {80, 2, 18, 40, 1, 2880, 1458}, // CU × H × S + TU × S
        {80, 2, 18, 40, 0, 2880, 1440},
        {80, 2, 18, 0, 3, 2880, 54}, // CU of 0: TU × S alone
    };
    for (const Case& c : cases) {
        std::string text =
            "<DRIVEINFO version=\"001\"><DRIVETYPE>Removable Disk</DRIVETYPE>"
            "<BYTESPERSEC>512</BYTESPERSEC><SECTORSTOTAL>1</SECTORSTOTAL><SECTORSUSED>1</SECTORSUSED>"
            "<BUFFERSIZE>1</BUFFERSIZE>"
            "<CYLINDERS>" +
            std::to_string(c.c) + "</CYLINDERS><TRACKSPERCYL>" + std::to_string(c.h) +
            "</TRACKSPERCYL><SECPERTRACK>" + std::to_string(c.s) +
            "</SECPERTRACK><BYTESPERSEC>512</BYTESPERSEC><TRACKSUSED>" + std::to_string(c.tu) +
            "</TRACKSUSED><CYLINDERSUSED>" + std::to_string(c.cu) + "</CYLINDERSUSED></DRIVEINFO>";
        DriveInfo d;
        ASSERT_EQ(ReadDriveInfoSection(text, d), SectionStatus::Ok);
        EXPECT_EQ(d.SECTORSTOTAL, c.total);
        EXPECT_EQ(d.SECTORSUSED, c.used);
        EXPECT_EQ(d.BUFFERSIZE, c.s * 512);
    }
}

// Every text goes through all three readers. A root that belongs to another reader is Invalid. A
// newer version is reported only by the reader whose root it is. A version attribute with trailing
// junk ("5x") still reads as newer.
TEST(InfoSectionsTest, BadSections) {
    struct Case {
        const char* what;
        std::string text;
        SectionStatus drive, partitions, file;
    };
    using S = SectionStatus;
    // Other Invalid cases: a type above 255; a missing or non-power-of-two sector size such as
    // 500; a buffer of 4000000000, of 1, or below one sector; a sector count times the sector size
    // that overflows 64 bits; digits followed by letters; and a geometry product (2^32 − 1)^3 past
    // 2^64. Partition numbers 0, missing or 4000000000 give BadPartitionNumber instead.
    const Case cases[] = {
        {"not XML", "<DRIVEINFO version=\"003\"><BYTESPERSEC>", S::Invalid, S::Invalid, S::Invalid},
        {"another root", "<SOMETHING version=\"001\"/>", S::Invalid, S::Invalid, S::Invalid},
        {"newer drive info", "<DRIVEINFO version=\"004\"><BYTESPERSEC>512</BYTESPERSEC></DRIVEINFO>",
         S::NewerVersion, S::Invalid, S::Invalid},
        {"newer partitions", "<PARTITIONINFO version=\"002\"/>", S::Invalid, S::NewerVersion, S::Invalid},
        {"newer file info", "<FILEINFO version=\"002\"/>", S::Invalid, S::Invalid, S::NewerVersion},
        {"newer with junk", "<FILEINFO version=\"5x\"/>", S::Invalid, S::Invalid, S::NewerVersion},
        {"number 0",
         "<PARTITIONINFO version=\"001\"><PARTITION><NUMBER>0</NUMBER></PARTITION></PARTITIONINFO>",
         S::Invalid, S::BadPartitionNumber, S::Invalid},
        {"no number", "<PARTITIONINFO version=\"001\"><PARTITION><TYPE>6</TYPE></PARTITION></PARTITIONINFO>",
         S::Invalid, S::BadPartitionNumber, S::Invalid},
        {"huge number",
         "<PARTITIONINFO version=\"001\"><PARTITION><NUMBER>4000000000</NUMBER></PARTITION></PARTITIONINFO>",
         S::Invalid, S::BadPartitionNumber, S::Invalid},
        {"type too wide",
         "<PARTITIONINFO version=\"001\"><PARTITION><NUMBER>1</NUMBER><TYPE>300</TYPE></PARTITION>"
         "</PARTITIONINFO>",
         S::Invalid, S::Invalid, S::Invalid},
        {"no sector size", "<DRIVEINFO version=\"003\"><SECTORSTOTAL>5</SECTORSTOTAL></DRIVEINFO>",
         S::Invalid, S::Invalid, S::Invalid},
        {"odd sector size", "<DRIVEINFO version=\"003\"><BYTESPERSEC>500</BYTESPERSEC></DRIVEINFO>",
         S::Invalid, S::Invalid, S::Invalid},
        {"huge block",
         "<DRIVEINFO version=\"003\"><BYTESPERSEC>512</BYTESPERSEC><BUFFERSIZE>4000000000</BUFFERSIZE>"
         "</DRIVEINFO>",
         S::Invalid, S::Invalid, S::Invalid},
        {"block of a byte",
         "<DRIVEINFO version=\"003\"><BYTESPERSEC>512</BYTESPERSEC><BUFFERSIZE>1</BUFFERSIZE></DRIVEINFO>",
         S::Invalid, S::Invalid, S::Invalid},
        {"block below a sector",
         "<DRIVEINFO "
         "version=\"003\"><BYTESPERSEC>4096</BYTESPERSEC><BUFFERSIZE>2048</BUFFERSIZE></DRIVEINFO>",
         S::Invalid, S::Invalid, S::Invalid},
        {"sectors overflow",
         "<DRIVEINFO "
         "version=\"003\"><BYTESPERSEC>4096</BYTESPERSEC><SECTORSTOTAL>18446744073709551615</SECTORSTOTAL>"
         "</DRIVEINFO>",
         S::Invalid, S::Invalid, S::Invalid},
        {"not a number", "<FILEINFO version=\"001\"><CRC32>12x</CRC32></FILEINFO>", S::Invalid, S::Invalid,
         S::Invalid},
        {"geometry overflow",
         "<DRIVEINFO version=\"001\"><BYTESPERSEC>512</BYTESPERSEC><CYLINDERS>4294967295</CYLINDERS>"
         "<TRACKSPERCYL>4294967295</TRACKSPERCYL><SECPERTRACK>4294967295</SECPERTRACK></DRIVEINFO>",
         S::Invalid, S::Invalid, S::Invalid},
    };
    // Fresh outputs are made for each case so that one reader's partial fill cannot affect the
    // next case.
    for (const Case& c : cases) {
        DriveInfo d;
        PartitionList p;
        ImageFileInfo f;
        EXPECT_EQ(ReadDriveInfoSection(c.text, d), c.drive) << c.what;
        EXPECT_EQ(ReadPartitionInfoSection(c.text, p), c.partitions) << c.what;
        EXPECT_EQ(ReadFileInfoSection(c.text, f), c.file) << c.what;
    }
}

// A lower version or no version attribute at all is read as the current format. The second read
// overwrites BYTESPERSEC with 2048 in the same DriveInfo.
TEST(InfoSectionsTest, OlderAndMissingVersionsReadAsCurrent) {
    DriveInfo d;
    EXPECT_EQ(
        ReadDriveInfoSection("<DRIVEINFO version=\"002\"><BYTESPERSEC>512</BYTESPERSEC></DRIVEINFO>", d),
        SectionStatus::Ok);
    EXPECT_EQ(ReadDriveInfoSection("<DRIVEINFO><BYTESPERSEC>2048</BYTESPERSEC></DRIVEINFO>", d),
              SectionStatus::Ok);
    EXPECT_EQ(d.BYTESPERSEC, 2048u);
}

} // namespace
