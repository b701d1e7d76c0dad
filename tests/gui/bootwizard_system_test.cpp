// SPDX-License-Identifier: GPL-3.0-or-later
// The Boot Disk Wizard on a real loop device, which the test device layer
// presents as a USB stick; the stick it makes is judged by fsck.fat and
// mtools on the loop device's partition.

#include "bootfilefixtures.h"
#include "core/settings/settings.h"
#include "dravelon/bootwizard/bootdiskwizarddlg.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycombobox.h"
#include "guitesting.h"
#include "loopdevice.h"
#include "platform/testing/testdevicesystem.h"
#include "support/tempdir.h"

#include <QPushButton>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

// Sixty-four mebibytes: the backing image is written at this size, the played disk is declared
// with it, and ReadDevice asks for this many bytes.
constexpr std::uint64_t kStickBytes = 64ull << 20;
// Paired by index with kMsDosSizes and with m_files, so the i-th name, size and written content
// belong together.
const std::vector<std::string> kMsDos = {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"};
const std::vector<std::size_t> kMsDosSizes = {40000, 3000, 90000};

// Reads the stick from offset 0 in a single pread; an open or read failure gives an empty vector
// and a short read gives a shorter one, which is why callers check the size before comparing
// contents.
std::vector<std::uint8_t> ReadDevice(const std::string& path) {
    std::vector<std::uint8_t> bytes(kStickBytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? ::pread(fd, bytes.data(), bytes.size(), 0) : -1;
    if (fd >= 0) {
        ::close(fd);
    }
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// Clicks an enabled button, then waits up to a minute until the wizard has either closed or
// enabled button 1166 again, so the next step starts from a settled page.
void Press(CBootDiskWizardDlg& wizard, int id) {
    QPushButton* button = FindControl<QPushButton>(wizard, id);
    QVERIFY(button != nullptr && button->isEnabled());
    button->click();
    // A completed run hides the wizard, so its visibility is tested first; otherwise the wait
    // would hang on the hidden dialog's button.
    QTRY_VERIFY_WITH_TIMEOUT(!wizard.isVisible() || FindControl<QPushButton>(wizard, 1166)->isEnabled(),
                             60000);
    // Delivers events posted during the click before the test reads the wizard's state.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class BootWizardSystemTest : public QObject {
    Q_OBJECT

private:
    // Each test's temporary folder and loop device are made in init and released in cleanup.
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<LoopDevice> m_loop;
    platform::TestDeviceSystem m_system;
    // The bytes written for each MS-DOS file, compared later with what mcopy reads back from the
    // partition.
    std::vector<std::vector<std::uint8_t>> m_files;
    std::string m_folder;

    // The wizard on the stick, at its last page with the MS-DOS folder typed;
    // `answers` go to the size question and the destruction question.
    std::unique_ptr<CBootDiskWizardDlg> AtLastPage(const DriveList& physical, const CSettings& settings) {
        // Starts on the first page; the two presses reach the last page, where the boot-file
        // folder is typed into combo box 1224.
        auto wizard = std::make_unique<CBootDiskWizardDlg>(settings, m_system, physical, nullptr);
        wizard->show();
        Press(*wizard, 1168);
        Press(*wizard, 1168);
        FindControl<CMyComboBox>(*wizard, 1224)->setEditText(QString::fromStdString(m_folder));
        return wizard;
    }

private slots:
    void init() {
        // A non-empty reason means loop devices cannot be attached here, so the test is skipped
        // rather than failed.
        if (const std::string why = LoopDevicesUnavailable(); !why.empty()) {
            QSKIP(why.c_str());
        }
        m_dir = std::make_unique<TempDir>();
        const std::string image = m_dir->File("stick.img");
        // Old data everywhere, so that an untouched disk can be told apart.
        const std::vector<std::uint8_t> old = NumberedContent(kStickBytes, 0x5A);
        QVERIFY(
            std::ofstream(image, std::ios::binary)
                .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()))
                .good());
        m_loop = std::make_unique<LoopDevice>(image);
        QVERIFY2(!m_loop->Path().empty(), m_loop->Problem().c_str());
        // Registered with a USB bus and as removable, so the wizard offers the loop device as a
        // stick.
        auto& stick = m_system.AddDisk("sdu", m_loop->Path(), kStickBytes);
        stick.facts.bus = "USB";
        stick.facts.removable = true;
        m_folder = m_dir->File("dos");
        std::filesystem::create_directories(m_folder);
        m_files = WriteBootFiles(m_folder, kMsDos, kMsDosSizes);
    }

    void cleanup() {
        // The loop device goes first so that it is released before the folder holding its backing
        // image is removed.
        m_loop.reset();
        m_dir.reset();
    }

    void answeringNoLeavesTheLoopDeviceAsItWas() {
        const std::vector<std::uint8_t> before = ReadDevice(m_loop->Path());
        // Without a full read, the comparison at the end would prove nothing.
        QCOMPARE(before.size(), std::size_t{kStickBytes});
        CSettings settings;
        CDiskDrive drive(m_system);
        QCOMPARE(drive.InitPhysical("/dev/sdu", 0), 0);
        QCOMPARE(drive.Refresh(), 0);
        // Yes answers the size question and No the destruction question, so the wizard must stay
        // open and write nothing.
        BoxAnswerer boxes{QMessageBox::Yes, QMessageBox::No};
        auto wizard = AtLastPage({drive}, settings);
        Press(*wizard, 1168);
        QVERIFY(wizard->isVisible());
        QVERIFY(boxes.Saw("will be destroyed"));
        QVERIFY(ReadDevice(m_loop->Path()) == before);
    }

    void aCompletedRunGivesAStickTheStandardToolsFindClean() {
        // Each tool missing from the machine skips the test instead of failing it.
        for (const char* tool : {"fsck.fat", "mcopy", "blockdev"}) {
            if (RunCommand(std::string("command -v ") + tool + " >/dev/null") != 0) {
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
            }
        }
        CSettings settings;
        CDiskDrive drive(m_system);
        QCOMPARE(drive.InitPhysical("/dev/sdu", 0), 0);
        QCOMPARE(drive.Refresh(), 0);
        BoxAnswerer boxes{QMessageBox::Yes, QMessageBox::Yes};
        auto wizard = AtLastPage({drive}, settings);
        Press(*wizard, 1168);
        QVERIFY(!wizard->isVisible());
        QCOMPARE(boxes.Texts().back(),
                 QStringLiteral("Boot disk was successfully created using MS-DOS boot files!"));

        // The partition as the standard tools see it, copied out of the disk by
        // the start and size its table entry gives: partition nodes of loop
        // devices come and go with the kernel and udev of the machine.
        std::string output;
        // In the master boot record, the first partition entry begins at byte 446; its start
        // sector is at 454 and its sector count at 458, so the 8 bytes read from 454 are the two
        // 32-bit numbers.
        QCOMPARE(
            RunCommand("dd if='" + m_loop->Path() + "' bs=512 count=1 status=none | od -An -tu4 -j454 -N8",
                       &output),
            0);
        std::istringstream entry(output);
        std::uint64_t start = 0;
        std::uint64_t count = 0;
        QVERIFY2(static_cast<bool>(entry >> start >> count) && start > 0 && count > 0, output.c_str());
        const std::string partition = m_dir->File("partition.img");
        // Both numbers count 512-byte sectors, hence bs=512 with skip and count.
        QCOMPARE(RunCommand("dd if='" + m_loop->Path() + "' of='" + partition + "' bs=512 skip=" +
                            std::to_string(start) + " count=" + std::to_string(count) + " status=none"),
                 0);
        // Run with -n, fsck.fat only checks and changes nothing; any error makes it exit non-zero.
        QVERIFY2(RunCommand("fsck.fat -n '" + partition + "' 2>&1", &output) == 0, output.c_str());
        for (std::size_t i = 0; i < kMsDos.size(); ++i) {
            const std::string copy = m_dir->File("copy-" + std::to_string(i));
            // Each file is copied out of the partition image, with mtools' sanity checks skipped,
            // and must match the written bytes exactly.
            QCOMPARE(RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + partition + "' ::" + kMsDos[i] + " '" +
                                copy + "'"),
                     0);
            const std::vector<std::uint8_t> read = ReadWholeFile(copy);
            QVERIFY2(read == m_files[i], qPrintable(QStringLiteral("%1: %2 bytes read, %3 written")
                                                        .arg(kMsDos[i].c_str())
                                                        .arg(read.size())
                                                        .arg(m_files[i].size())));
        }
    }
};

DRAVELON_GUI_TEST_MAIN(BootWizardSystemTest)
#include "bootwizard_system_test.moc"
