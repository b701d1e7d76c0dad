// SPDX-License-Identifier: GPL-3.0-or-later
// The stub reading its own executable at start-up.
#include "core/wizard/stubimage.h"

#include "core/environment/environmentfacts.h"
#include "core/errors/stringtable.h"
#include "core/image/imagefile.h"
#include "image/imagefiletestdata.h"
#include "support/picturefixtures.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

class StubImageTest : public testing::Test {
protected:
    // Install replaces the string table for every later caller. SetUp chooses the table whose
    // texts the expected messages use, and TearDown installs the other table again.
    void SetUp() override { CStringTable::Install(SkerrowStringTable()); }
    void TearDown() override { CStringTable::Install(DravelonStringTable()); }

    // A self-extracting image of a small disk whose settings refuse `refused`.
    std::string WriteExe(const std::string& name, std::int32_t refused = 0) {
        CImageFile image;
        image.SetStubSource(MakeStandInProgram(dir.Path()));
        image.Settings().WINVERFAILEXECUTE = refused;
        image.Settings().PRODUCTNAME = "Stick maker";
        const std::string path = dir.File(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used
        // in a function that returns a path.
        EXPECT_EQ(WriteImage(image, path, TestDrive(200, 65536), TestPartitions(200), DiskData(200, 512)), 0)
            << image.Error().Text;
        return path;
    }

    TempDir dir;
};

TEST_F(StubImageTest, ReadsTheImageBehindTheStubWhateverTheFileIsCalled) {
    // A recipient may rename the file it was sent.
    for (const char* name : {"stick.exe", "stick", "stick.EXE.old"}) {
        const std::string path = dir.File(name);
        // Each pass writes made.exe again and renames it, so the image must be found by its
        // contents, not by the name or extension.
        ASSERT_EQ(std::rename(WriteExe("made.exe").c_str(), path.c_str()), 0);
        CImageFile image;
        const StubImageResult result = OpenStubImage(path, EnvironmentFacts(), nullptr, image);
        EXPECT_EQ(result.status, StubImageStatus::Ready) << name << ": " << result.message;
        EXPECT_EQ(image.Kind(), kImageSelfExtracting) << name;
        EXPECT_EQ(image.Info().SECTORSTOTAL, 200u) << name;
        EXPECT_EQ(image.Settings().PRODUCTNAME, "Stick maker") << name;
        // The image carries disk data, so it is not treated as a preview.
        EXPECT_FALSE(IsPreviewImage(image)) << name;
    }
}

// The stub alone, a copy cut short, and a copy with bytes after it that are no
// image: each is refused with its own text.
TEST_F(StubImageTest, FilesWithoutAWholeImageAreRefused) {
    // Every case writes its bytes to copy.exe. The expected text is formatted with that path in
    // place of %s.
    const std::string exe = WriteExe("stick.exe");
    const Bytes whole = ReadWholeFile(exe);
    const Bytes stub = StandInStub();
    Bytes junkAfterStub = stub;
    // Pads the stub with 5000 bytes of 0x5A, so the file is longer than the stub alone but has no
    // valid trailer.
    junkAfterStub.resize(stub.size() + 5000, 0x5A);

    struct Case {
        const char* what;
        Bytes bytes;
        StubImageStatus status;
        const char* message;
    } cases[] = {
        {"stub alone", stub, StubImageStatus::Alone,
         "%s is the Skerrow wizard alone. It runs only as the front of a self-extracting image file, which "
         "Dravelon makes from a disk or an image file."},
        {"trailer cut off", Slice(whole, 0, whole.size() - ImageTrailer::kSize), StubImageStatus::Failed,
         "%s does not contain a valid image file signature."},
        {"last byte cut off", Slice(whole, 0, whole.size() - 1), StubImageStatus::Failed,
         "%s does not contain a valid image file signature."},
        {"stub with other bytes after it", junkAfterStub, StubImageStatus::Failed,
         "%s does not contain a valid image file signature."},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("copy.exe");
        WriteWholeFile(path, c.bytes);
        CImageFile image;
        const StubImageResult result = OpenStubImage(path, EnvironmentFacts(), nullptr, image);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.message, Message(c.message, path)) << c.what;
    }
}

// Settings and pictures the stub cannot use stop it with their own texts.
TEST_F(StubImageTest, UnusableSettingsAndPicturesAreRefused) {
    WriteWholeFile(dir.File("garbage.png"), std::string("not a picture at all"));
    // The file holds valid PNG bytes under a .jpeg name. The "unsupported format" expectation
    // therefore shows that the picture type is taken from the file name, not from the contents.
    WriteWholeFile(dir.File("photo.jpeg"), MakePng(1, 1, 8, 0, {{7}}));
    struct Case {
        const char* what;
        std::function<void(CSelfExeSettings&)> settings;
        std::function<void(Bytes&)> damage;
        std::string message; // the start of it
    } cases[] = {
        {"a welcome picture that does not decode",
         [&](CSelfExeSettings& s) {
             s.WINDOWS_CUSTOMPICTURE = 1;
             s.WINDOWS_PICTUREPATH = dir.File("garbage.png");
         },
         [](Bytes&) {}, "does not appear to be a PNG file."},
        {"a picture type the stub does not know",
         [&](CSelfExeSettings& s) {
             s.WINDOWS_CUSTOMPICTURE = 1;
             s.WINDOWS_PICTUREPATH = dir.File("photo.jpeg");
         },
         [](Bytes&) {}, "has an unsupported format."},
        {"settings of a newer version", [](CSelfExeSettings&) {},
         [](Bytes& file) {
             // Raises the stored settings version from 003 to 004. size() - 2 points at the last
             // digit, just before the closing quote.
             const std::string from = "SELFEXESETTINGS version=\"003\"";
             auto at = std::search(file.begin(), file.end(), from.begin(), from.end());
             // ASSERT inside this void lambda only returns from the lambda; the test itself still
             // goes on to open the file.
             ASSERT_NE(at, file.end());
             *(at + static_cast<std::ptrdiff_t>(from.size()) - 2) = '4';
         },
         "was created with a newer version of Skerrow Wizard."},
    };
    for (const Case& c : cases) {
        CImageFile made;
        made.SetStubSource(MakeStandInProgram(dir.Path()));
        c.settings(made.Settings());
        const std::string path = dir.File("stick.exe");
        ASSERT_EQ(WriteImage(made, path, TestDrive(200, 65536), TestPartitions(200), DiskData(200, 512)), 0)
            << c.what << ": " << made.Error().Text;
        Bytes file = ReadWholeFile(path);
        // The damage is applied to the finished file, which is then written back, so the image is
        // written normally and only its stored bytes change.
        c.damage(file);
        WriteWholeFile(path, file);
        CImageFile image;
        const StubImageResult result = OpenStubImage(path, EnvironmentFacts(), nullptr, image);
        EXPECT_EQ(result.status, StubImageStatus::Failed) << c.what;
        // The expected text is looked up anywhere in the message, so the path and other words
        // around it do not matter.
        EXPECT_NE(result.message.find(c.message), std::string::npos) << c.what << ": " << result.message;
    }
}

TEST_F(StubImageTest, MissingFileAndUnknownPath) {
    CImageFile image;
    StubImageResult result = OpenStubImage(dir.File("gone.exe"), EnvironmentFacts(), nullptr, image);
    EXPECT_EQ(result.status, StubImageStatus::Failed);
    // rfind(..., 0) == 0 checks that the message begins with the formatted text; more, such as the
    // system's reason, may follow.
    EXPECT_EQ(result.message.rfind(Message("Failed to open %s.", dir.File("gone.exe")), 0), 0u)
        << result.message;

    // An empty path stands for the case where the executable's path could not be found, and it
    // gets a fixed text with no path in it.
    result = OpenStubImage("", EnvironmentFacts(), nullptr, image);
    EXPECT_EQ(result.status, StubImageStatus::Failed);
    EXPECT_EQ(result.message, "Failed to get path to executable.");
}

// The settings refuse operating-system classes; a system of class 0 (every
// Linux system) is never refused.
TEST_F(StubImageTest, OperatingSystemRefusal) {
    // A system is refused when its class bit is set in the mask. 0x020 & 0x060 is non-zero, so
    // that row is Refused, while 0x010 and 0x100 miss their masks. Class 0 has no bit, so even the
    // full mask 0x1FF never refuses it.
    struct Case {
        std::uint32_t osClass;
        std::int32_t refused;
        StubImageStatus status;
    } cases[] = {
        {0, 0x1FF, StubImageStatus::Ready},
        {0x020, 0x060, StubImageStatus::Refused},
        {0x010, 0x060, StubImageStatus::Ready},
        {0x100, 0x001, StubImageStatus::Ready},
    };
    for (const Case& c : cases) {
        const std::string path = WriteExe("stick.exe", c.refused);
        EnvironmentFacts facts;
        facts.OsClass = c.osClass;
        CImageFile image;
        const StubImageResult result = OpenStubImage(path, facts, nullptr, image);
        EXPECT_EQ(result.status, c.status) << std::hex << c.osClass << " " << c.refused;
        if (c.status == StubImageStatus::Refused) {
            EXPECT_EQ(result.message, "The application is not designed to run on this operating system.");
        }
    }
}

} // namespace
