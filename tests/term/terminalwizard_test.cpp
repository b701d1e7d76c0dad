// SPDX-License-Identifier: GPL-3.0-or-later
// The stub's wizard on the terminal, on played drives.
#include "term/terminalwizard.h"

#include "core/environment/environmentfacts.h"
#include "core/errors/stringtable.h"
#include "core/image/imagefile.h"
#include "core/ops/readdiskoperation.h"
#include "core/wizard/postaction.h"
#include "core/wizard/stubimage.h"
#include "core/wizard/updatecheck.h"
#include "image/imagefiletestdata.h"
#include "ops/opsfixture.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

class NoSession : public SessionControl {
public:
    std::vector<SessionAction> requests;
    bool Request(SessionAction action, std::string&) override {
        requests.push_back(action);
        return true;
    }
};

// Answers every update check with the same fetch, and counts the checks.
class CannedUpdates : public UpdateSource {
public:
    UpdateFetch answer;
    std::vector<std::string> asked;
    UpdateFetch Fetch(std::string_view infoUrl) override {
        asked.emplace_back(infoUrl);
        return answer;
    }
};

class TerminalWizardTest : public OpsFixture {
protected:
    void SetUp() override { CStringTable::Install(SkerrowStringTable()); }
    void TearDown() override { CStringTable::Install(DravelonStringTable()); }

    // A self-extracting image of /dev/sdb (3000 sectors) that offers the
    // physical drives only, read back as the stub reads its own file.
    void MakeStub(const std::function<void(CSelfExeSettings&)>& settings) {
        AddDisk("sdb", 3000);
        TestContext context;
        CDiskDrive drive = Physical("/dev/sdb");
        CImageFile made;
        made.SetStubSource(MakeStandInProgram(m_dir.Path()));
        made.SetFileName(m_dir.File("stick.exe"));
        made.Settings().LOGICALDRIVES = 0;
        made.Settings().PLAYSOUND = 0;
        settings(made.Settings());
        ReadDiskOperation read(drive, made);
        ASSERT_EQ(read.Run(context), 0);
        ASSERT_EQ(OpenStubImage(m_dir.File("stick.exe"), EnvironmentFacts(), nullptr, image).status,
                  StubImageStatus::Ready);
    }
    void AddTarget(const std::string& name) {
        AddDisk(name, 3000);
        WriteWholeFile(m_system.Get(name).file, Bytes(3000 * 512, 0xEE));
    }

    // Runs the wizard on `typed` (then the end of input); returns its exit code
    // and keeps what it wrote in `output`.
    int Run(const std::string& typed) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        ::close(fds[1]);
        const std::string outPath = m_dir.File("output.txt");
        const int out = ::open(outPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        TerminalStreams streams;
        streams.input = fds[0];
        streams.inputIsTerminal = true; // questions are asked and answered from the script
        streams.output = out;
        streams.columns = [] { return 60; };
        int code = -1;
        {
            TerminalWizard wizard(streams, image, m_system, session, updates);
            code = wizard.Run();
        }
        ::close(fds[0]);
        ::close(out);
        const Bytes bytes = ReadWholeFile(outPath);
        output.assign(bytes.begin(), bytes.end());
        return code;
    }

    CImageFile image;
    NoSession session;
    CannedUpdates updates;
    std::string output;
};

// Welcome, licence (accepted), main page: the second disk chosen and written,
// then Cancel answered Yes.
TEST_F(TerminalWizardTest, WritesTheChosenDiskThroughEveryPage) {
    MakeStub([](CSelfExeSettings& s) { s.MAINWINDOW_WINDOWHEADING1 = "Make the stick"; });
    AddTarget("sdc");
    // Welcome: 1 Next. Licence: 1 accept, 4 Next. Main: sdb, sdc, Refresh, Back,
    // Create, About, Cancel: 2 (sdc), 5 Create, y to the overwrite question,
    // 7 Cancel, y.
    EXPECT_EQ(Run("1\n1\n4\n2\n5\ny\n7\ny\n"), 0) << output;
    EXPECT_EQ(DeviceBytes("sdc"), DeviceBytes("sdb"));
    for (const char* shown :
         {"Welcome to the Skerrow wizard", "License Agreement",
          "  1) [ ] I accept the terms in the license agreement", "  2) [x] I do not accept",
          "  1) [x] I accept", "Make the stick", "  2) ( ) /dev/sdc", "  2) (*) /dev/sdc", "  5) Create",
          "This will overwrite the content of /dev/sdc", "/dev/sdc was successfully created.",
          "This will exit the Skerrow. Do you want to continue?"}) {
        EXPECT_NE(output.find(shown), std::string::npos) << shown << "\n" << output;
    }
    // Before the licence is accepted there is no Next.
    const std::size_t licence = output.find("License Agreement");
    const std::size_t accepted = output.find("  1) [x] I accept");
    EXPECT_EQ(output.substr(licence, accepted - licence).find("Next >"), std::string::npos);
}

TEST_F(TerminalWizardTest, EndsWithoutWritingUnlessAskedTo) {
    struct Case {
        const char* what;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"input ends on the first page", "", "  1) Next >"},
        {"cancel answered yes", "3\ny\n", "This will exit the Skerrow. Do you want to continue?"},
        {"cancel answered no, then the input ends", "3\nn\n", "This will exit the Skerrow."},
        {"numbers out of range and words", "0\n4\nnext\n", "Please enter a number from 1 to 3."},
        {"overwrite answered no", "1\n1\n4\n2\n5\nn\n", "This will overwrite the content of /dev/sdc"},
        // Next is no choice while the licence is declined: 4 is About.
        {"the licence declined", "1\n1\n2\n4\n", "Skerrow 1.3.1"},
    };
    MakeStub([](CSelfExeSettings&) {});
    AddTarget("sdc");
    const Bytes before = DeviceBytes("sdc");
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.typed), 0) << c.what;
        EXPECT_EQ(DeviceBytes("sdc"), before) << c.what;
        EXPECT_NE(output.find(c.shown), std::string::npos) << c.what << "\n" << output;
    }
}

// After a successful write the post action runs: asked and accepted here.
TEST_F(TerminalWizardTest, PostActionAfterTheWrite) {
    MakeStub([](CSelfExeSettings& s) {
        s.WELCOMEWINDOW_DISPLAYWINDOW = 0;
        s.LICENSEWINDOW_DISPLAYWINDOW = 0;
        s.CONFIRMOVERWRITE = 0;
        s.SESSIONRESTART = 6;
    });
    AddTarget("sdc");
    // Main page: sdb, sdc, Refresh, Create, About, Cancel.
    EXPECT_EQ(Run("2\n4\ny\n"), 1) << output;
    EXPECT_EQ(session.requests, std::vector<SessionAction>{SessionAction::PowerOff});
    EXPECT_EQ(DeviceBytes("sdc"), DeviceBytes("sdb"));
}

TEST(TerminalWizardWrapTest, BreaksAtBlanks) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string wrapped;
    } cases[] = {
        {"one two three", 7, "one two\nthree"},
        {"one two three", 80, "one two three"},
        {"a\n\nb c", 3, "a\n\nb c"},
        {"averyveryverylongword x", 5, "averyveryverylongword\nx"},
        {"ends with a break\n", 80, "ends with a break\n"},
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TerminalWizard::Wrap(c.text, c.width), c.wrapped) << c.text;
    }
}

} // namespace

namespace {

// The update page asks the author's server when its box is checked: a forced
// newer version keeps the wizard on the page, anything that lets it go on
// shows the main page next; a failure keeps it there too.
TEST_F(TerminalWizardTest, UpdatePageFollowsTheChecksVerdict) {
    struct Case {
        const char* what;
        bool ok;
        const char* document;
        const char* typed;
        bool reachesMain;
        const char* shown;
    } cases[] = {
        {"no newer version", true, "LATESTVERSION=1.0", "2\n", true, "There are no updates available!"},
        {"newer, not forced", true,
         "LATESTVERSION=1.1\nWINDOWTITLE=Get #VERSION#\nDOWNLOADURL=https://e.org/x", "2\n", true, "Get 1.1"},
        {"newer and forced", true, "LATESTVERSION=1.1\nFORCEUPDATE=1\nWINDOWINFO=Line one\\nLine two", "2\n",
         false, "Line one\nLine two"},
        {"server failed", false, "Service Unavailable", "2\n", false, "Service Unavailable"},
    };
    MakeStub([](CSelfExeSettings& s) {
        s.WELCOMEWINDOW_DISPLAYWINDOW = 0;
        s.LICENSEWINDOW_DISPLAYWINDOW = 0;
        s.UPDATEWINDOW_DISPLAYWINDOW = 1;
        s.INFOURL = "http://updates.example.org/info.txt";
        s.MAINWINDOW_WINDOWHEADING1 = "Main page";
    });
    for (const Case& c : cases) {
        updates.asked.clear();
        updates.answer.ok = c.ok;
        updates.answer.document = c.ok ? c.document : "";
        updates.answer.error = c.ok ? "" : c.document;
        EXPECT_EQ(Run(c.typed), 0) << c.what;
        EXPECT_EQ(updates.asked, std::vector<std::string>{"http://updates.example.org/info.txt"}) << c.what;
        EXPECT_NE(output.find(c.shown), std::string::npos) << c.what << "\n" << output;
        EXPECT_EQ(output.find("Main page") != std::string::npos, c.reachesMain) << c.what << "\n" << output;
    }
    // With the box unchecked, Next goes on without asking.
    updates.asked.clear();
    EXPECT_EQ(Run("1\n2\n"), 0);
    EXPECT_TRUE(updates.asked.empty());
    EXPECT_NE(output.find("Main page"), std::string::npos) << output;
}

} // namespace
