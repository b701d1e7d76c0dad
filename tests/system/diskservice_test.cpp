// SPDX-License-Identifier: GPL-3.0-or-later
// The program as an ordinary user (nobody, without the group disk) on loop
// devices it may not open itself, through the desktop's real disk service on a
// private system bus: polkit lets it read one disk and write another, refuses a
// third, and would want a password that nobody can give for a fourth. Checked
// on the devices and files directly.
#include "diskservicerig.h"
#include "dravelonprogram.h"
#include "loopdevice.h"
#include "support/diskimage.h"
#include "support/tempdir.h"
#include "terminalsession.h"

#include "core/errors/messageid.h"
#include "core/errors/stringtable.h"
#include "platform/filesystem.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr std::uint64_t kSectors = 4096; // 2 MiB

using Bytes = std::vector<std::uint8_t>;

class DiskServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = DiskServiceRig::Unavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        // The unprivileged user reaches the program's settings and writes
        // image files into a folder of its own.
        ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(m_dir.File("out").c_str(), 0777), 0);
        ASSERT_EQ(::chmod(m_dir.File("out").c_str(), 0777), 0);
        m_program.Settings();

        m_source = DiskImage(kSectors).Pattern(0, kSectors).Bytes();
        WriteWholeFile(m_dir.File("source.disk"), m_source);
        for (const char* name : {"target", "refused", "asking"}) {
            WriteWholeFile(m_dir.File(std::string(name) + ".disk"), Bytes(kSectors * 512, 0));
        }
        for (const char* name : {"source", "target", "refused", "asking"}) {
            m_loops[name] = std::make_unique<LoopDevice>(m_dir.File(std::string(name) + ".disk"));
            ASSERT_FALSE(m_loops[name]->Path().empty()) << m_loops[name]->Problem();
        }
        // Only the user nobody, and only these devices: the source and the
        // target are allowed, one is refused, one wants an administrator's
        // password.
        const std::string rule =
            "if (subject.user != 'nobody' || action.id.indexOf('org.freedesktop.udisks2.') != 0) {\n"
            "    return polkit.Result.NOT_HANDLED;\n"
            "}\n"
            "var device = action.lookup('device');\n"
            "if (device == '" +
            Device("source") + "' || device == '" + Device("target") +
            "') {\n"
            "    return polkit.Result.YES;\n"
            "}\n"
            "if (device == '" +
            Device("asking") +
            "') {\n"
            "    return polkit.Result.AUTH_ADMIN;\n"
            "}\n"
            "return polkit.Result.NO;";
        m_rig = std::make_unique<DiskServiceRig>(m_dir.Path(), rule);
        ASSERT_TRUE(m_rig->Problem().empty()) << m_rig->Problem() << "\n" << m_rig->Logs();
    }
    void TearDown() override {
        // The daemons go before the devices they watch.
        m_rig.reset();
        m_loops.clear();
    }

    std::string Device(const char* name) { return m_loops[name]->Path(); }

    // Runs the program as nobody, in a session of its own without a terminal
    // (so that no text agent could ask anyone), with the private bus as the
    // system bus.
    int RunAsNobody(const std::string& arguments, std::chrono::milliseconds* took = nullptr) {
        const auto start = std::chrono::steady_clock::now();
        const int exit = m_program.Run(arguments, m_output,
                                       "setsid -w env DBUS_SYSTEM_BUS_ADDRESS=" + m_rig->BusAddress() +
                                           " HOME=" + m_dir.File("out") +
                                           " setpriv --reuid=nobody --regid=nogroup --clear-groups");
        if (took) {
            *took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          start);
        }
        return exit;
    }

    static std::string Reason(Msg id) { return std::string(CStringTable::Current().Text(id)); }

    TempDir m_dir;
    DravelonProgram m_program{m_dir.File("config")};
    Bytes m_source;
    std::map<std::string, std::unique_ptr<LoopDevice>> m_loops;
    std::unique_ptr<DiskServiceRig> m_rig;
    std::string m_output;
};

TEST_F(DiskServiceTest, AnOrdinaryUserReadsAndWritesDisksThroughTheService) {
    // Nobody may open the devices directly.
    std::string output;
    ASSERT_NE(RunCommand("setpriv --reuid=nobody --regid=nogroup --clear-groups dd if=" + Device("source") +
                             " of=/dev/null count=1",
                         &output),
              0)
        << "the user nobody can open " << Device("source") << " without the service: " << output;

    const std::string image = m_dir.File("out/source.ifc");
    ASSERT_EQ(RunAsNobody("/dtf /i " + Device("source") + " /o " + image), 1) << m_output << m_rig->Logs();
    ASSERT_TRUE(platform::PathExists(image));
    ASSERT_EQ(RunAsNobody("/ftd /i " + image + " /o " + Device("target")), 1) << m_output << m_rig->Logs();
    // Both disks equal, read past the program.
    EXPECT_EQ(RunCommand("cmp " + Device("source") + " " + Device("target"), &output), 0) << output;
    EXPECT_TRUE(ReadWholeFile(m_dir.File("target.disk")) == m_source);
}

TEST_F(DiskServiceTest, ARefusalIsExplainedAndNothingIsWritten) {
    // An image file to write, made by root.
    const std::string image = m_dir.File("out/source.ifu");
    std::string output;
    ASSERT_EQ(m_program.Run("/dtf /i " + Device("source") + " /o " + image, output), 1) << output;

    struct Case {
        const char* what;
        std::string arguments;
        Msg reason;
        std::string untouched; // a file that must not come into being, or a disk that must stay zero
    } cases[] = {
        {"read, refused", "/dtf /i " + Device("refused") + " /o " + m_dir.File("out/refused.ifc"),
         Msg::DiskServiceRefused, m_dir.File("out/refused.ifc")},
        {"write, refused", "/ftd /i " + image + " /o " + Device("refused"), Msg::DiskServiceRefused,
         m_dir.File("refused.disk")},
        {"erase, refused", "/eds /o " + Device("refused"), Msg::DiskServiceRefused,
         m_dir.File("refused.disk")},
        // Polkit would ask for a password, but there is no agent to ask it.
        {"read, nobody to ask", "/dtf /i " + Device("asking") + " /o " + m_dir.File("out/asking.ifc"),
         Msg::DiskServiceNoAgent, m_dir.File("out/asking.ifc")},
        {"write, nobody to ask", "/ftd /i " + image + " /o " + Device("asking"), Msg::DiskServiceNoAgent,
         m_dir.File("asking.disk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::chrono::milliseconds took{};
        EXPECT_EQ(RunAsNobody(c.arguments, &took), 0) << m_output;
        EXPECT_NE(m_output.find(Reason(c.reason)), std::string::npos) << m_output;
        // The service answers at once; nothing waits for an agent that is not there.
        EXPECT_LT(took, std::chrono::seconds(10));
        if (c.untouched.ends_with(".disk")) {
            EXPECT_TRUE(ReadWholeFile(c.untouched) == Bytes(kSectors * 512, 0));
        } else {
            EXPECT_FALSE(platform::PathExists(c.untouched));
        }
    }
}

TEST_F(DiskServiceTest, OnATerminalThePasswordIsAskedThereAndCtrlCCancels) {
    const std::string image = m_dir.File("out/asking.ifc");
    TerminalSession session;
    std::string error;
    // env sets the variables over those of the test's own environment.
    ASSERT_TRUE(session.Start({"/usr/bin/env", "DBUS_SYSTEM_BUS_ADDRESS=" + m_rig->BusAddress(),
                               "HOME=" + m_dir.File("out"), m_program.Environment().front(), "setpriv",
                               "--reuid=nobody", "--regid=nogroup", "--clear-groups", DravelonProgram::Path(),
                               "/dtf", "/i", Device("asking"), "/o", image},
                              {}, error))
        << error;
    // Polkit's text agent, started by the program, asks on the terminal.
    ASSERT_TRUE(session.WaitFor("AUTHENTICATING FOR", std::chrono::seconds(30)))
        << session.Output() << m_rig->Logs();
    ASSERT_TRUE(session.Interrupt());
    const std::optional<int> exit = session.Finish(std::chrono::seconds(30));
    ASSERT_TRUE(exit.has_value()) << session.Output();
    EXPECT_EQ(*exit, 0) << session.Output();
    EXPECT_NE(session.Output().find(Reason(Msg::DiskServiceCancelled)), std::string::npos)
        << session.Output();
    EXPECT_FALSE(platform::PathExists(image));
}

} // namespace
