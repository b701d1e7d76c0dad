// SPDX-License-Identifier: GPL-3.0-or-later
// Self-extracting image files through CImageFile: the stub in front, the wizard
// settings and pictures behind the sections.
#include "core/image/imagefile.h"
#include "core/image/stublayout.h"

#include "imagefiletestdata.h"
#include "support/picturefixtures.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

class SelfExtractingTest : public testing::Test {
protected:
    void SetUp() override {
        picture = MakeBmp24(2, {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}});
        WriteWholeFile(dir.File("welcome.bmp"), picture);
    }

    // Writes an EXE image of `data` with a custom welcome picture, a text and the
    // given execution level.
    void WriteExe(const std::string& path, std::int32_t level, std::int32_t method = 1) {
        CImageFile image;
        image.SetStubSource(MakeStandInProgram(dir.Path()));
        CSelfExeSettings& s = image.Settings();
        s.EXECUTIONLEVEL = level;
        s.WINDOWS_CUSTOMPICTURE = 1;
        s.WINDOWS_PICTUREPATH = dir.File("welcome.bmp");
        s.MAINWINDOW_WINDOWHEADING1 = "Write the stick & go";
        image.FileInfo().Description = "first";
        ASSERT_EQ(WriteImage(image, path, TestDrive(2000, 65536), TestPartitions(2000), data, method), 0)
            << image.Error().Text;
        trailer = image.Trailer();
    }

    TempDir dir;
    Bytes data = DiskData(2000, 512, 3);
    Bytes picture;
    ImageTrailer trailer;
};

TEST_F(SelfExtractingTest, StubDataSettingsAndPicturesRoundTrip) {
    const std::string path = dir.File("setup.exe");
    WriteExe(path, kRequireAdministrator, 0);
    const Bytes stub = StandInStub();
    const Bytes file = ReadWholeFile(path);
    EXPECT_EQ(trailer.Stub, (FileRegion{0, stub.size()}));
    EXPECT_EQ(trailer.Data.start, stub.size());
    // The pictures lie between FILEINFO and SELFEXESETTINGS.
    EXPECT_EQ(Slice(file, trailer.FileInfo.end, trailer.FileInfo.end + picture.size()), picture);
    EXPECT_EQ(trailer.SelfExeSettings.start, trailer.FileInfo.end + picture.size());
    EXPECT_EQ(trailer.SelfExeSettings.end + ImageTrailer::kSize, file.size());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    CImageFile reader;
    Bytes back;
    ASSERT_EQ(ReadImage(reader, path, back), 0) << reader.Error().Text;
    EXPECT_EQ(back, data);
    EXPECT_EQ(reader.Kind(), kImageSelfExtracting);
    EXPECT_EQ(reader.FileInfo().Crc32, ZlibCrc(data));
    EXPECT_EQ(reader.Settings().MAINWINDOW_WINDOWHEADING1, "Write the stick & go");
    EXPECT_EQ(reader.Settings().WINDOWS_CUSTOMPICTURE, 1);
    EXPECT_EQ(reader.Settings().WindowsPicture.Width(), 2u);
    EXPECT_TRUE(reader.Settings().AboutBoxPicture.IsEmpty());

    // The file runs as the stub, with the level the settings asked for.
    EXPECT_EQ(RunAndCapture(path), "requireAdministrator\n");
}

// Renamed to ".ifc", the file is still read as what its trailer says, with its
// data after the stub.
TEST_F(SelfExtractingTest, RenamedFileIsReadByItsTrailer) {
    WriteExe(dir.File("setup.exe"), kAsInvoker);
    std::rename(dir.File("setup.exe").c_str(), dir.File("setup.ifc").c_str());
    CImageFile reader;
    Bytes back;
    ASSERT_EQ(ReadImage(reader, dir.File("setup.ifc"), back), 0) << reader.Error().Text;
    EXPECT_EQ(reader.Kind(), kImageSelfExtracting);
    EXPECT_EQ(reader.Trailer().Data.start, StandInStub().size());
    EXPECT_EQ(back, data);
    EXPECT_EQ(Slice(ReadWholeFile(dir.File("setup.ifc")), 0, trailer.Stub.end), StandInStub());
}

// Changing the description rewrites only the sections: stub, data and pictures
// stay as they were, although the picture file is gone by now.
TEST_F(SelfExtractingTest, DescriptionChangeKeepsStubDataAndPictures) {
    const std::string path = dir.File("setup.exe");
    WriteExe(path, kHighestAvailable);
    const Bytes before = ReadWholeFile(path);
    std::remove(dir.File("welcome.bmp").c_str());

    CImageFile image;
    image.SetFileName(path);
    ASSERT_EQ(image.OpenFile(platform::File::ReadAccess | platform::File::WriteAccess), 0);
    ASSERT_EQ(image.ReadInfo(), 0) << image.Error().Text;
    image.FileInfo().Description = "second";
    ASSERT_EQ(image.TruncateForRewrite(), 0) << image.Error().Text;
    ASSERT_EQ(image.WriteInfo(), 0) << image.Error().Text;
    ASSERT_EQ(image.CloseFile(), 0);

    const Bytes after = ReadWholeFile(path);
    EXPECT_EQ(Slice(after, 0, trailer.Data.end), Slice(before, 0, trailer.Data.end));
    const ImageTrailer& t = image.Trailer();
    EXPECT_EQ(Slice(after, t.FileInfo.end, t.FileInfo.end + picture.size()), picture);
    CImageFile reader;
    Bytes back;
    ASSERT_EQ(ReadImage(reader, path, back), 0) << reader.Error().Text;
    EXPECT_EQ(reader.FileInfo().Description, "second");
    EXPECT_EQ(reader.Settings().WindowsPicture.Width(), 2u);
    EXPECT_EQ(reader.Settings().MAINWINDOW_WINDOWHEADING1, "Write the stick & go");
    EXPECT_EQ(back, data);
    EXPECT_EQ(RunAndCapture(path), "highestAvailable\n");
}

TEST_F(SelfExtractingTest, CutTrailerIsReported) {
    const std::string path = dir.File("setup.exe");
    WriteExe(path, kAsInvoker);
    Bytes file = ReadWholeFile(path);
    file.erase(file.end() - ImageTrailer::kSize, file.end());
    WriteWholeFile(path, file);
    CImageFile reader;
    Bytes back;
    EXPECT_LT(ReadImage(reader, path, back), 0);
    EXPECT_EQ(reader.Error().Text, path + " does not contain a valid image file signature.");
}

// A stub that cannot be had ends the creation at BeginWrite.
TEST_F(SelfExtractingTest, MissingStubFailsBeginWrite) {
    CImageFile image;
    WriteWholeFile(dir.File("nostub"), Bytes(3000, 0x90));
    image.SetStubSource(dir.File("nostub"));
    image.SetFileName(dir.File("setup.exe"));
    ASSERT_EQ(image.OpenFile(platform::File::WriteAccess), 0);
    DriveInfo drive = TestDrive(100, 5120);
    EXPECT_LT(image.BeginWrite(&drive, nullptr, nullptr), 0);
    EXPECT_NE(image.Error().Text.find("does not carry a complete self-extracting program"),
              std::string::npos);
    EXPECT_EQ(image.CloseFile(), 0);
}

} // namespace
