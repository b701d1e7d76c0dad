// SPDX-License-Identifier: GPL-3.0-or-later
// The file type registration in a private XDG home, read back by the
// desktop's own tools (xdg-mime, gio, desktop-file-validate).
#include "dravelon/associations/fileassociations.h"

#include "dravelon/associations/keyfile.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

const FileType& Type(const char* extension) {
    return *FindFileType(extension);
}

class FileAssociationsTest : public ::testing::Test {
protected:
    FileAssociationsTest() {
        std::filesystem::create_directories(m_data + "/applications");
        std::filesystem::create_directories(m_config);
        // The desktop's tools only name an entry whose program exists.
        std::filesystem::create_directories(m_dir.File("bin"));
        std::filesystem::copy_file("/bin/true", m_exe);
    }

    // The output of a desktop tool run in the private home, without its last newline.
    std::string Tool(const std::string& command) const {
        const std::string line = "env -u XDG_CURRENT_DESKTOP XDG_DATA_HOME='" + m_data +
                                 "' XDG_CONFIG_HOME='" + m_config + "' XDG_DATA_DIRS=/usr/share " + command +
                                 " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(line.c_str(), "r")) {
            char buffer[512];
            for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                out.append(buffer, got);
            }
            pclose(pipe);
        }
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    std::string DefaultFor(const FileType& type) const {
        return Tool(std::string("xdg-mime query default ") + type.mimeType);
    }

    void SetAll(CFileAssociations& associations, bool on) {
        for (const FileType& type : kFileTypes) {
            associations.SetAssociation(type, on);
        }
        associations.SetVerb(Type(".ifu"), on);
        associations.SetVerb(Type(".ifc"), on);
        associations.NotifyShell();
    }

    TempDir m_dir;
    std::string m_data = m_dir.File("data");
    std::string m_config = m_dir.File("config");
    std::string m_exe = m_dir.File("bin/dravelon");
};

// Ticking takes every type over for this user; unticking gives back the
// default another program had and leaves every other line of the user's file.
TEST_F(FileAssociationsTest, TakeOverAndGiveBack) {
    ASSERT_FALSE(platform::FindProgram("xdg-mime").empty());
    WriteWholeFile(m_data + "/applications/viewer.desktop",
                   std::string("[Desktop Entry]\nType=Application\nName=Viewer\nExec=/bin/cat %f\n"));
    const std::string before =
        "# mine\n[Added Associations]\ntext/plain=viewer.desktop;\n\n"
        "[Default Applications]\napplication/x-dravelon-compressed-image-file=viewer.desktop;\n"
        "text/plain=viewer.desktop;\n";
    WriteWholeFile(m_config + "/mimeapps.list", before);
    ASSERT_EQ(DefaultFor(Type(".ifc")), "viewer.desktop");

    CFileAssociations associations(m_data, m_config, m_exe);
    for (const FileType& type : kFileTypes) {
        EXPECT_FALSE(associations.IsAssociated(type)) << type.extension;
    }
    SetAll(associations, true);
    EXPECT_TRUE(associations.Failures().empty());
    for (const FileType& type : kFileTypes) {
        EXPECT_EQ(DefaultFor(type), CFileAssociations::kDesktopId) << type.extension;
        EXPECT_TRUE(associations.IsAssociated(type)) << type.extension;
    }
    // The desktop knows the types by name once its cache is refreshed.
    WriteWholeFile(m_dir.File("backup.ifc"), std::string(4096, '\x5a'));
    EXPECT_EQ(Tool("gio info -a standard::content-type '" + m_dir.File("backup.ifc") + "'")
                      .find("application/x-dravelon-compressed-image-file") != std::string::npos,
              true);
    EXPECT_EQ(Tool("desktop-file-validate '" + associations.DesktopEntryPath() + "'"), "");
    const CKeyFile entry = CKeyFile::Load(associations.DesktopEntryPath());
    EXPECT_EQ(entry.Value("Desktop Action check-integrity", "Exec"), m_exe + " /cfi /i %f");
    EXPECT_EQ(entry.Value("Desktop Action check-integrity", "Name"), "Check Integrity of Image");

    // Another copy of the program, elsewhere, is not the registered one.
    EXPECT_FALSE(
        CFileAssociations(m_data, m_config, m_dir.File("moved/dravelon")).IsAssociated(Type(".ifc")));

    SetAll(associations, false);
    EXPECT_TRUE(associations.Failures().empty());
    EXPECT_EQ(DefaultFor(Type(".ifc")), "viewer.desktop");
    for (const char* extension : {".img", ".ifu", ".ssf"}) {
        EXPECT_EQ(DefaultFor(Type(extension)), "") << extension;
    }
    const std::vector<std::uint8_t> after = ReadWholeFile(m_config + "/mimeapps.list");
    EXPECT_EQ(std::string(after.begin(), after.end()), before);
    EXPECT_FALSE(platform::PathExists(associations.DesktopEntryPath()));
    for (const FileType& type : kFileTypes) {
        EXPECT_FALSE(platform::PathExists(associations.MimePackagePath(type))) << type.extension;
    }
}

// The action goes with its own box: unticking it keeps the type associated.
TEST_F(FileAssociationsTest, VerbAloneComesAndGoes) {
    CFileAssociations associations(m_data, m_config, m_exe);
    associations.SetAssociation(Type(".ifu"), true);
    associations.SetVerb(Type(".ifu"), true);
    associations.SetVerb(Type(".ifc"), true);
    EXPECT_TRUE(associations.HasVerb(Type(".ifu")));
    associations.SetVerb(Type(".ifu"), false);
    EXPECT_FALSE(associations.HasVerb(Type(".ifu")));
    EXPECT_TRUE(associations.HasVerb(Type(".ifc")));
    associations.SetVerb(Type(".ifc"), false);
    EXPECT_TRUE(associations.IsAssociated(Type(".ifu")));
    const CKeyFile entry = CKeyFile::Load(associations.DesktopEntryPath());
    EXPECT_FALSE(entry.Value("Desktop Entry", "Actions").has_value());
    EXPECT_EQ(entry.Value("Desktop Entry", "MimeType"), "application/x-dravelon-uncompressed-image-file;");
}

// A program path with characters the Exec line gives a meaning is quoted so
// that the desktop starts exactly that file.
TEST_F(FileAssociationsTest, UnusualProgramPathIsQuoted) {
    const std::string exe = m_dir.File("a \"b\" $HOME 100% \\c/dravelon");
    CFileAssociations associations(m_data, m_config, exe);
    associations.SetAssociation(Type(".img"), true);
    EXPECT_TRUE(associations.IsAssociated(Type(".img")));
    EXPECT_EQ(Tool("desktop-file-validate '" + associations.DesktopEntryPath() + "'"), "");
    const std::optional<std::string> exec =
        CKeyFile::Load(associations.DesktopEntryPath()).Value("Desktop Entry", "Exec");
    ASSERT_TRUE(exec.has_value());
    EXPECT_NE(exec->find("100%%"), std::string::npos);
    EXPECT_NE(exec->find("\\\\$HOME"), std::string::npos);
}

// A folder that cannot be written: the paths are named, the user's file is
// left as it was, and nothing half written appears.
TEST_F(FileAssociationsTest, UnwritableFolderIsReported) {
    WriteWholeFile(m_dir.File("blocker"), std::string("not a folder"));
    const std::string config = m_dir.File("blocker/config");
    CFileAssociations associations(m_data, config, m_exe);
    associations.SetAssociation(Type(".ifc"), true);
    ASSERT_FALSE(associations.Failures().empty());
    EXPECT_NE(
        std::find(associations.Failures().begin(), associations.Failures().end(), config + "/mimeapps.list"),
        associations.Failures().end());
    EXPECT_FALSE(associations.IsAssociated(Type(".ifc")));
}

TEST(KeyFileTest, ChangesOnlyTheKeyAsked) {
    CKeyFile file = CKeyFile::Parse("# note\r\n[A]\nx = 1\n\n[B]\ny=2\n");
    file.SetValue("A", "z", "3");
    file.SetValue("B", "y", "4");
    file.SetValue("C", "w", "5");
    file.RemoveKey("A", "x");
    file.RemoveKey("A", "missing");
    EXPECT_EQ(file.Text(), "# note\n[A]\nz=3\n\n[B]\ny=4\n\n[C]\nw=5\n");
    EXPECT_EQ(file.Value("B", "y"), "4");
    EXPECT_FALSE(file.Value("A", "y").has_value());
    EXPECT_EQ(SplitList(" a.desktop;;b.desktop; "), (std::vector<std::string>{"a.desktop", "b.desktop"}));
}

} // namespace
