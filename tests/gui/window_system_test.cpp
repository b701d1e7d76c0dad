// SPDX-License-Identifier: GPL-3.0-or-later
// The main window end to end on real loop devices: a disk read into an image
// file from the Read panel, checked by the program's own command line, and
// written back onto a second disk from the Write panel; a cancelled read. The
// disks are compared with cmp, outside the program.
#include "core/settings/settings.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycombobox.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/progressdlg.h"
#include "dravelon/window/dravelondlg.h"
#include "guitesting.h"
#include "loopdevice.h"
#include "platform/linux/linuxdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>

#include <memory>

namespace {

// 65536 sectors of 512 bytes are 33 554 432 bytes. The partition written in init starts at sector
// 2048 and covers the remaining 65536 − 2048 = 63 488 sectors.
constexpr std::uint64_t kSectors = 65536; // 32 MiB

// Clicks half a font height plus two pixels from the left edge, centred vertically, so the press
// lands on the indicator and not on the empty end of the row. For example, a 16-pixel font gives x
// = 10.
void ClickRadio(QRadioButton& radio) {
    QTest::mouseClick(&radio, Qt::LeftButton, {},
                      QPoint(radio.fontMetrics().height() / 2 + 2, radio.height() / 2));
}

// The program's command line, on the terminal side: no display is named.
int RunProgram(const std::string& arguments, std::string* output) {
    // The three display variables are removed for the child only, so it starts as from a terminal
    // even inside the offscreen test. Stdin from /dev/null keeps any prompt from waiting for
    // input. The result is the program's exit code, and its printed text is placed in output.
    return RunCommand("env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " DRAVELON_PROGRAM " " +
                          arguments + " </dev/null",
                      output);
}

} // namespace

// init gives each test fresh loop devices: a source disk with a pattern and one partition, and a
// target of the same size filled with a single byte.
class WindowSystemTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ReadThenWriteMakesAnEqualDisk();
    void ACancelledReadLeavesNoImageFile();

private:
    // Holds the backing files of both loop devices.
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<LoopDevice> m_source;
    std::unique_ptr<LoopDevice> m_target;
    CSettings m_settings;
    // The real Linux device system, handed to every window, so the drive lists show the attached
    // loop devices.
    platform::LinuxDeviceSystem m_devices;
};

void WindowSystemTest::init() {
    // Hosts without loop device support skip instead of failing. The returned text is the reason,
    // and it is empty when loop devices can be used.
    if (const std::string why = LoopDevicesUnavailable(); !why.empty()) {
        QSKIP(why.c_str());
    }
    ClearSettingsStore();
    m_dir = std::make_unique<TempDir>();
    DiskImage source(kSectors);
    source.Pattern(0, kSectors);
    // Sector 0 is zeroed after the pattern, so the partition table holds only the entry written
    // next.
    std::fill(source.Sector(0), source.Sector(1), 0);
    source.Entry(0, 0, 0x80, 0x0C, 2048, kSectors - 2048);
    source.Save(m_dir->File("source.disk"));
    DiskImage target(kSectors);
    // The target starts as 0xEE everywhere. Its sector 0 therefore differs from the source's
    // zeroed one, and cmp can only pass once a write has happened.
    std::fill(target.Bytes().begin(), target.Bytes().end(), 0xEE);
    target.Save(m_dir->File("target.disk"));
    m_source = std::make_unique<LoopDevice>(m_dir->File("source.disk"));
    m_target = std::make_unique<LoopDevice>(m_dir->File("target.disk"));
    // An empty path means attaching failed. The Problem() text of each device carries the reason
    // given with the skip.
    if (m_source->Path().empty() || m_target->Path().empty()) {
        QSKIP(("cannot attach loop devices: " + m_source->Problem() + m_target->Problem()).c_str());
    }
    // Settings start from their defaults with sound off for every test.
    m_settings = CSettings();
    m_settings.PlaySound = 0;
}

void WindowSystemTest::cleanup() {
    // The loop devices are released before the folder that holds their backing files.
    m_target.reset();
    m_source.reset();
    m_dir.reset();
}

void WindowSystemTest::ReadThenWriteMakesAnEqualDisk() {
    CDravelonDlg window(m_settings, m_devices, nullptr, nullptr);
    window.show();
    // The spy records each OperationFinished. takeLast reads the result of the operation that just
    // ended.
    QSignalSpy finished(&window, &CDravelonDlg::OperationFinished);
    const std::string image = m_dir->File("loop.ifc");

    QVERIFY2(ChooseDrive(*Control<CMyComboBoxEx>(window, 1072), m_source->Path()), "the loop disk is listed");
    Control<CMyComboBox>(window, 1225)->setEditText(QString::fromStdString(image));
    {
        // The answerer is scoped so its texts belong to this click only. An empty list means the
        // read asked nothing.
        BoxAnswerer boxes;
        // The click returns only after the read has ended, since its result is checked right
        // after.
        QTest::mouseClick(Control<CMyButton>(window, 1016), Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList());
    }
    QCOMPARE(finished.takeLast().at(0).toInt(), 1);
    std::string output;
    // A separate run of the program checks the image. The test expects exit code 1 together with
    // the verified message.
    QCOMPARE(RunProgram("/cfi /i '" + image + "'", &output), 1);
    QVERIFY2(output.find("File content has been verified and is OK.") != std::string::npos, output.c_str());

    ClickRadio(*Control<QRadioButton>(window, 1001));
    QVERIFY(ChooseDrive(*Control<CMyComboBoxEx>(window, 1074), m_target->Path()));
    Control<CMyComboBox>(window, 1226)->setEditText(QString::fromStdString(image));
    {
        // Yes answers the overwrite question, the only box this write is expected to raise.
        BoxAnswerer boxes{QMessageBox::Yes};
        QTest::mouseClick(Control<CMyButton>(window, 1018), Qt::LeftButton);
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY(boxes.Texts()[0].startsWith(QStringLiteral("This will overwrite the content of ")));
    }
    QCOMPARE(finished.takeLast().at(0).toInt(), 1);
    // cmp exits with 0 only when both devices hold the same bytes.
    QCOMPARE(RunCommand("cmp '" + m_source->Path() + "' '" + m_target->Path() + "'", &output), 0);
}

void WindowSystemTest::ACancelledReadLeavesNoImageFile() {
    // bzip2 is slow enough to be cancelled long before the end of the disk.
    m_settings.CompressionMethod = 0;
    CDravelonDlg window(m_settings, m_devices, nullptr, nullptr);
    window.show();
    QSignalSpy finished(&window, &CDravelonDlg::OperationFinished);
    const std::string image = m_dir->File("cancelled.ifc");
    QVERIFY(ChooseDrive(*Control<CMyComboBoxEx>(window, 1072), m_source->Path()));
    Control<CMyComboBox>(window, 1225)->setEditText(QString::fromStdString(image));

    bool sawProgress = false;
    // Parented to the window, the timer is deleted with it. Every 10 ms it looks at the active
    // modal widget, and it keeps firing inside the modal loop of the Read click below.
    auto* timer = new QTimer(&window);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
        // In the middle: once the first figures are shown.
        if (dialog != nullptr && dialog->isVisible() && dialog->Display().percent < 100 &&
            !dialog->Display().completed.empty()) {
            timer->stop();
            sawProgress = true;
            // Button 2 of the progress dialog cancels. The answerer's Yes confirms the question
            // that follows.
            QTest::mouseClick(FindControl<QPushButton>(*dialog, 2), Qt::LeftButton);
        }
    });
    timer->start();
    BoxAnswerer boxes{QMessageBox::Yes};
    QTest::mouseClick(Control<CMyButton>(window, 1016), Qt::LeftButton);
    QVERIFY(sawProgress);
    // 2 is the result the test expects of a cancelled read, and the partial image file must have
    // been removed.
    QCOMPARE(finished.takeLast().at(0).toInt(), 2);
    QVERIFY(!QFile::exists(QString::fromStdString(image)));
}

// The test class is declared in this file with Q_OBJECT, so its moc output is included right
// after.
DRAVELON_GUI_TEST_MAIN(WindowSystemTest)
#include "window_system_test.moc"
