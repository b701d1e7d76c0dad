// SPDX-License-Identifier: GPL-3.0-or-later
// The Boot Disk Wizard driven through its pages as a user would, on USB
// sticks played by the test device layer from files.

#include "core/settings/settings.h"
#include "dravelon/bootwizard/bootdiskwizarddlg.h"
#include "dravelon/bootwizard/bootwizardpage.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycombobox.h"
#include "dravelon/ui/mycomboboxex.h"
#include "guitesting.h"
#include "stickfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Drives the Boot Disk Wizard through its pages by clicking its numbered buttons, against USB
// sticks that StickFixture keeps as disk image files and hands to the wizard through its system
// object and a physical drive list. init gives every test a fresh fixture, fresh settings and an
// empty drive list. Open builds and shows the wizard over them, and Press clicks a button and
// pumps events until the page has answered. BoxAnswerer records each message box and answers it
// from the choices given to it in order. The tests then check both what was asked and what the
// disk holds afterwards, down to its partition table and an external fsck.fat run.
const std::vector<std::string> kMsDos = {"IO.SYS", "MSDOS.SYS", "COMMAND.COM"};
// Sizes matched by position with the names in kMsDos, for the files BootFolder writes.
const std::vector<std::size_t> kMsDosSizes = {40000, 3000, 90000};

// Stick sizes are counts of 512-byte sectors, as the sectors column of
// pageTwoAsksAboutTheSizeAndFileSystem takes them: 12288 × 512 = 6 291 456 bytes, 131072 × 512 =
// 64 MiB and 2015232 × 512 = 984 MiB.
constexpr std::uint64_t kSmallStick = 12288;   // 6 MiB: FAT12 only
constexpr std::uint64_t kMediumStick = 131072; // 64 MiB
constexpr std::uint64_t kLargeStick = 2015232; // 984 MiB

// Shorthand for the wizard's frame buttons: the tests show 1168 carrying the text Next or Create,
// and 1169 stepping back a page.
QPushButton* Button(const QWidget& wizard, int id) {
    return FindControl<QPushButton>(wizard, id);
}

// Presses a frame button and waits until the page has answered (the buttons
// are enabled again) or the wizard has ended.
void Press(CBootDiskWizardDlg& wizard, int id) {
    QPushButton* button = Button(wizard, id);
    // A failing QVERIFY returns only from Press, so the calling test goes on after it.
    QVERIFY(button != nullptr && button->isEnabled());
    button->click();
    // Either condition ends the wait: the wizard hidden after a final press, or button 1166
    // enabled again. QTRY_VERIFY processes events while it polls, so the page's queued work runs
    // here.
    QTRY_VERIFY(!wizard.isVisible() || Button(wizard, 1166)->isEnabled());
    // The page shown next gets its notice posted: it has set itself up once
    // the posted events are through.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Copies length bytes starting at offset from the disk image into the file out, and returns out.
// Only the bytes actually read (gcount) are written, so an image shorter than offset + length
// gives a shorter file, and an offset past the end gives an empty one.
std::string Partition(const std::string& disk, std::uint64_t offset, std::uint64_t length,
                      const std::string& out) {
    std::ifstream in(disk, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<char> bytes(length);
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    std::ofstream(out, std::ios::binary).write(bytes.data(), in.gcount());
    return out;
}

} // namespace

class BootWizardTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StickFixture> m_sticks;
    CSettings m_settings;
    DriveList m_physical;

    // The wizard gets no parent and belongs to the returned pointer. It is built over m_physical
    // as it stands, so tests set the drive list before opening. The processEvents call lets the
    // first page set itself up before the test looks at it.
    std::unique_ptr<CBootDiskWizardDlg> Open() {
        auto wizard =
            std::make_unique<CBootDiskWizardDlg>(m_settings, m_sticks->m_system, m_physical, nullptr);
        wizard->show();
        QCoreApplication::processEvents();
        return wizard;
    }

    // Opens the wizard on the stick and passes page 1.
    std::unique_ptr<CBootDiskWizardDlg> OnPartitionPage(const std::string& stick) {
        // The list holds only this stick, so it is the drive page 1 offers; the stick must already
        // have been added to the fixture.
        m_physical = {m_sticks->Physical(stick)};
        auto wizard = Open();
        Press(*wizard, 1168);
        return wizard;
    }

private slots:
    // Qt Test runs init before every test function, so each one starts with an empty settings
    // store, new stick files, default settings and no drives.
    void init() {
        ClearSettingsStore();
        m_sticks = std::make_unique<StickFixture>();
        m_settings = CSettings();
        m_physical.clear();
    }

    void theMenuCommandOpensTheWizardOnlyForAUsbDrive_data() {
        QTest::addColumn<bool>("physicalShown");
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("message"); // empty: the wizard opens
        // The bus text decides. "usb" in lower case still opens the wizard, and SATA alone gives
        // the no-USB message. With PhysicalDrives at 0, the settings message comes instead, even
        // for a USB stick.
        QTest::newRow("usb stick") << true << "USB"
                                   << "";
        QTest::newRow("usb in other case") << true << "usb"
                                           << "";
        QTest::newRow("only a sata disk") << true << "SATA"
                                          << "No USB Flash Drives were found on the system.";
        QTest::newRow("physical drives not shown") << false << "USB"
                                                   << "You need to activate the display of physical disk "
                                                      "drives in the settings to run the Boot Disk "
                                                      "Wizard.";
    }
    void theMenuCommandOpensTheWizardOnlyForAUsbDrive() {
        QFETCH(bool, physicalShown);
        QFETCH(QString, bus);
        QFETCH(QString, message);
        m_sticks->AddStick("sdb", kSmallStick).facts.bus = bus.toStdString();
        m_physical = {m_sticks->Physical("sdb")};
        m_settings.PhysicalDrives = physicalShown ? 1 : 0;
        BoxAnswerer boxes;
        bool opened = false;
        // The callback runs only when the wizard is opened. Queuing reject on a zero timer closes
        // the wizard as soon as its event loop starts, so the run ends without any input.
        RunBootDiskWizard(nullptr, m_settings, m_sticks->m_system, m_physical, nullptr,
                          [&](CBootDiskWizardDlg* wizard) {
                              opened = true;
                              QTimer::singleShot(0, wizard, &QDialog::reject);
                          });
        QCOMPARE(opened, message.isEmpty());
        // When the wizard opens, no box may appear; otherwise exactly the one expected message
        // does.
        QCOMPARE(boxes.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Opened directly rather than through RunBootDiskWizard, the wizard still checks the setting.
    // It shows the settings message and ends with ModalResult 2, the value reject gives in
    // dialogbase_test.
    void theWizardItselfEndsWhenPhysicalDrivesAreNotShown() {
        m_sticks->AddStick("sdb", kSmallStick);
        m_physical = {m_sticks->Physical("sdb")};
        m_settings.PhysicalDrives = 0;
        BoxAnswerer boxes;
        auto wizard = Open();
        QTRY_VERIFY(!wizard->isVisible());
        QVERIFY(boxes.Saw("You need to activate the display of physical disk drives"));
        QCOMPARE(wizard->ModalResult(), 2);
    }

    void theDriveListFollowsDevicesThatComeAndGo() {
        // sda is on a SATA bus, so only sdb makes it into the list. Its item data 0x80000001
        // follows the index 1 it was given in the drive list, and becomes 0x80000002 once sdb
        // moves to index 2.
        m_sticks->AddStick("sda", kSmallStick).facts.bus = "SATA";
        m_sticks->AddStick("sdb", kSmallStick);
        m_physical = {m_sticks->Physical("sda", 0), m_sticks->Physical("sdb", 1)};
        auto wizard = Open();
        auto* list = FindControl<CMyComboBoxEx>(*wizard, 1111);
        QVERIFY(list != nullptr);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentText(), QStringLiteral("/dev/sdb [] [6.00 MB]"));
        QCOMPARE(list->Data(0), 0x80000001u);

        // A second stick arrives before the one chosen: the list is filled
        // again a moment after the notice, and the choice stays on its drive.
        m_sticks->AddStick("sdc", kLargeStick, 0, 0);
        m_physical = {m_sticks->Physical("sdc", 0), m_sticks->Physical("sda", 1),
                      m_sticks->Physical("sdb", 2)};
        wizard->DeviceChanged();
        // Right after DeviceChanged the list is still the old one; the refill comes from a later
        // event, which QTRY_COMPARE waits for.
        QCOMPARE(list->count(), 1);
        QTRY_COMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), QStringLiteral("/dev/sdb [] [6.00 MB]"));
        QCOMPARE(list->Data(list->currentIndex()), 0x80000002u);

        // Between the window's new list and the page's refill the entry no
        // longer names its drive: Next then does nothing.
        m_physical = {m_sticks->Physical("sdb", 0)};
        wizard->DeviceChanged();
        // The stale entry still carries 0x80000002 while the only drive now has index 0, so this
        // Next stays on page 0.
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), 0);
        // After the refill the entry matches again, and the same press reaches page 1.
        QTRY_COMPARE(list->count(), 1);
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), 1);
    }

    // Each fault makes the first Next fail with exactly one message box naming the device. For no
    // medium and unplugged, only the device path is checked in its text.
    void pageOneKeepsADriveItCannotUse_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no medium") << "no medium"
                                   << "/dev/sdb";
        QTest::newRow("no sectors") << "no sectors"
                                    << "/dev/sdb does not contain any sectors.";
        QTest::newRow("unplugged") << "gone"
                                   << "/dev/sdb";
    }
    void pageOneKeepsADriveItCannotUse() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        auto& stick = m_sticks->AddStick("sdb", kSmallStick);
        m_physical = {m_sticks->Physical("sdb")};
        if (fault == "no medium") {
            stick.noMedium = true;
        } else if (fault == "no sectors") {
            // The image file and the reported size are both set to zero, so the two agree.
            std::filesystem::resize_file(m_sticks->File("sdb"), 0);
            stick.facts.sizeBytes = 0;
        } else {
            // The stick is removed from the fixture's system but stays in m_physical, as after
            // unplugging it between listing and Next.
            m_sticks->m_system.Remove("sdb");
        }
        BoxAnswerer boxes;
        auto wizard = Open();
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), 0);
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts().front().contains(message), qPrintable(boxes.Texts().front()));
        // Button 1169 stays disabled on page 0 after the refused Next.
        QVERIFY(!Button(*wizard, 1169)->isEnabled());
    }

    void pageTwoIsSetUpForTheChosenDrive() {
        m_sticks->AddStick("sdb", kSmallStick);
        auto wizard = OnPartitionPage("sdb");
        QCOMPARE(wizard->CurrentPage(), 1);
        // On a 6 MiB stick the spin box works in whole MB: minimum 4, maximum 6, step 4, starting
        // at the maximum, with FAT12 preselected. QTRY is used because the labels are filled by
        // the page's posted setup.
        QTRY_COMPARE(FindControl<QLabel>(*wizard, 1172)->text(),
                     QStringLiteral("Minimum partition size is 3.98 MB."));
        QCOMPARE(FindControl<QLabel>(*wizard, 1173)->text(),
                 QStringLiteral("Maximum partition size is 5.98 MB."));
        auto* size = FindControl<QSpinBox>(*wizard, 1154);
        QCOMPARE(size->minimum(), 4);
        QCOMPARE(size->maximum(), 6);
        QCOMPARE(size->singleStep(), 4);
        QCOMPARE(size->value(), 6);
        QCOMPARE(FindControl<QComboBox>(*wizard, 1155)->currentText(), QStringLiteral("FAT12"));
        QVERIFY(Button(*wizard, 1169)->isEnabled());
        QCOMPARE(Button(*wizard, 1168)->text(), QStringLiteral("Next"));

        // What the user changed stays when they go back and come again to
        // the same drive.
        size->setValue(5);
        Press(*wizard, 1169);
        QCOMPARE(wizard->CurrentPage(), 0);
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), 1);
        // Either the spin box itself or its first child widget may hold focus; either shows the
        // size field was focused when the page came back.
        QTRY_VERIFY(size->hasFocus() || QApplication::focusWidget() == size->findChild<QWidget*>());
        QCOMPARE(size->value(), 5);
    }

    // The answers are queued before Next and used in order. In two-answer rows the first Yes gets
    // past the first box, and in every row the checked question is the last box shown.
    void pageTwoAsksAboutTheSizeAndFileSystem_data() {
        QTest::addColumn<quint64>("sectors");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<int>>("answers"); // QMessageBox buttons in order
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown"); // the file system the page shows afterwards
        QTest::addColumn<QString>("question");
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        // 6 MiB is below the 32MB FAT32 minimum; Yes to switching reaches page index 2 with FAT12
        // shown.
        QTest::newRow("fat32 on 6 MB becomes fat12")
            << quint64{kSmallStick} << "FAT32" << QList<int>{yes, yes} << 2 << "FAT12"
            << "Minimum partition size for FAT32 is 32MB.\nDo you want to use FAT12 instead?";
        // 984 MiB is above FAT12's 16MB maximum, so the switch goes the other way.
        QTest::newRow("fat12 on 984 MB becomes fat32")
            << quint64{kLargeStick} << "FAT12" << QList<int>{yes, yes} << 2 << "FAT32"
            << "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT32 instead?";
        // Same stick, but No to the switch keeps page index 1 and FAT12.
        QTest::newRow("no to switching stays")
            << quint64{kLargeStick} << "FAT12" << QList<int>{yes, no} << 1 << "FAT12"
            << "Maximum partition size for FAT12 is 16MB.\nDo you want to use FAT32 instead?";
        // The single box is the rounding question: 984 MiB becomes 983.98 MB, and No keeps page
        // index 1.
        QTest::newRow("no to the rounded size stays")
            << quint64{kLargeStick} << "FAT16" << QList<int>{no} << 1 << "FAT16"
            << "The partition size will become 983.98 MB due to cylinder boundaries.\nDo you want to "
               "continue?";
    }
    void pageTwoAsksAboutTheSizeAndFileSystem() {
        QFETCH(quint64, sectors);
        QFETCH(QString, chosen);
        QFETCH(QList<int>, answers);
        QFETCH(int, page);
        QFETCH(QString, shown);
        QFETCH(QString, question);
        m_sticks->AddStick("sdb", sectors, 0);
        auto wizard = OnPartitionPage("sdb");
        auto* fileSystem = FindControl<QComboBox>(*wizard, 1155);
        // Waits until the page has filled its size labels, so its own setup, which picks a file
        // system, is over before the test sets another one.
        QTRY_VERIFY(!FindControl<QLabel>(*wizard, 1172)->text().isEmpty());
        fileSystem->setCurrentText(chosen);
        BoxAnswerer boxes;
        for (int answer : answers) {
            boxes.Answer(static_cast<QMessageBox::StandardButton>(answer));
        }
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), page);
        // The number of boxes equals the number of queued answers, so no question went unasked or
        // unanswered.
        QCOMPARE(boxes.Texts().size(), answers.size());
        QCOMPARE(boxes.Texts().back(), question);
        QCOMPARE(fileSystem->currentText(), shown);
        QCOMPARE(Button(*wizard, 1168)->text(),
                 page == 2 ? QStringLiteral("Create") : QStringLiteral("Next"));
    }

    void answeringNoLeavesTheDiskAsItWas() {
        m_sticks->AddStick("sdb", kMediumStick, kMediumStick);
        // Snapshot of every byte of the image, compared after the refusal.
        const std::vector<std::uint8_t> before = m_sticks->Bytes("sdb");
        const std::string folder = m_sticks->BootFolder("dos", kMsDos, kMsDosSizes);
        auto wizard = OnPartitionPage("sdb");
        // The Yes answers the box raised by the first Next; the No answers the warning that the
        // disk's data will be destroyed.
        BoxAnswerer boxes{QMessageBox::Yes, QMessageBox::No};
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), 2);
        FindControl<CMyComboBox>(*wizard, 1224)->setEditText(QString::fromStdString(folder));
        Press(*wizard, 1168);

        QCOMPARE(wizard->CurrentPage(), 2);
        QVERIFY(wizard->isVisible());
        QCOMPARE(boxes.Texts().size(), 2);
        QVERIFY(boxes.Texts().back().startsWith(
            "All data currently on /dev/sdb [] [64.00 MB] will be destroyed."));
        // Yes would destroy the data: No is what Enter answers.
        QCOMPARE(boxes.Defaults().back(), QMessageBox::No);
        QVERIFY(m_sticks->Bytes("sdb") == before);
        // Besides the unchanged bytes, the fixture's writeOpens counter for sdb must still be
        // zero.
        QCOMPARE(m_sticks->m_system.Get("sdb").writeOpens, 0);

        // The folder went into the history all the same.
        auto again = Open();
        QVERIFY(FindControl<CMyComboBox>(*again, 1224)->Entries().contains(QString::fromStdString(folder)));
    }

    void pageThreeRefusesFoldersItCannotUse_data() {
        // An empty files value leaves the folder without any system files.
        QTest::addColumn<QString>("files"); // "" none, "nt", "ibm"
        QTest::addColumn<QString>("message");
        QTest::newRow("no system files") << ""
                                         << "Failed to locate any boot files under";
        QTest::newRow("nt on fat32") << "nt"
                                     << "NT does not support the FAT32 file system.";
        QTest::newRow("ibm on fat32") << "ibm"
                                      << "IBM PC-DOS does not support the FAT32 file system.";
    }
    void pageThreeRefusesFoldersItCannotUse() {
        QFETCH(QString, files);
        QFETCH(QString, message);
        m_sticks->AddStick("sdb", kMediumStick, 64);
        const std::vector<std::uint8_t> before = m_sticks->Bytes("sdb");
        std::vector<std::string> names;
        // NT and IBM PC-DOS system file names, each given 100 as its size.
        if (files == "nt") {
            names = {"NTLDR", "NTDETECT.COM", "BOOT.INI"};
        } else if (files == "ibm") {
            names = {"IBMBIO.COM", "IBMDOS.COM", "COMMAND.COM"};
        }
        const std::string folder =
            m_sticks->BootFolder("files", names, std::vector<std::size_t>(names.size(), 100));
        auto wizard = OnPartitionPage("sdb");
        // FAT32 is set on the 64 MiB stick, so the single Yes answers the box the first Next
        // raises. On page index 2, the NT and IBM files are then refused for FAT32, and the empty
        // folder for having no boot files.
        FindControl<QComboBox>(*wizard, 1155)->setCurrentText(QStringLiteral("FAT32"));
        BoxAnswerer boxes{QMessageBox::Yes};
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), 2);
        FindControl<CMyComboBox>(*wizard, 1224)->setEditText(QString::fromStdString(folder));
        Press(*wizard, 1168);
        QCOMPARE(wizard->CurrentPage(), 2);
        QVERIFY2(boxes.Texts().back().contains(message), qPrintable(boxes.Texts().back()));
        // Each refusal leaves the wizard on page index 2 and the image byte for byte as it was.
        QVERIFY(m_sticks->Bytes("sdb") == before);
    }

    void createMakesAStickTheStandardToolsFindClean() {
        // Running command -v in the shell that std::system starts tells whether fsck.fat is on the
        // path; without it the test is skipped rather than failed.
        if (std::system("command -v fsck.fat >/dev/null 2>&1") != 0) {
            QSKIP("fsck.fat is not installed");
        }
        m_sticks->AddStick("sdb", kMediumStick, kMediumStick);
        const std::string folder = m_sticks->BootFolder("dos", kMsDos, kMsDosSizes);
        auto wizard = OnPartitionPage("sdb");
        BoxAnswerer boxes{QMessageBox::Yes, QMessageBox::Yes};
        Press(*wizard, 1168);
        FindControl<CMyComboBox>(*wizard, 1224)->setEditText(QString::fromStdString(folder));

        // The progress dialog shows each step while the disk is made.
        QStringList steps;
        // A zero-interval timer fires whenever the event loop has no other events pending, and
        // Press keeps the loop running while the disk is made. The label of the progress window,
        // named by control 201, is therefore sampled between steps.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == ControlName(201) && window->isVisible()) {
                    const QString step = FindControl<QLabel>(*window, 1071)->text();
                    // Only a change of text is recorded, so a step seen on many ticks appears
                    // once.
                    if (steps.isEmpty() || steps.back() != step) {
                        steps << step;
                    }
                }
            }
        });
        watch.start();
        Press(*wizard, 1168);
        watch.stop();

        QVERIFY(!wizard->isVisible());
        // 1 is what accept gives, the counterpart of 2 for reject.
        QCOMPARE(wizard->ModalResult(), 1);
        QCOMPARE(boxes.Texts().back(),
                 QStringLiteral("Boot disk was successfully created using MS-DOS boot files!"));
        // At least three of the recorded steps must name the device.
        QVERIFY2(steps.filter("/dev/sdb").size() >= 3, qPrintable(steps.join(" | ")));

        // One active partition at the second track, read from the file itself.
        const std::vector<std::uint8_t> disk = m_sticks->Bytes("sdb");
        // Reads a little-endian 32-bit value. The top byte is widened to uint32 first, because a
        // byte shifted left by 24 as an int could exceed INT_MAX.
        const auto le32 = [&](std::size_t at) {
            return disk[at] | (disk[at + 1] << 8) | (disk[at + 2] << 16) |
                   (std::uint32_t{disk[at + 3]} << 24);
        };
        // The MBR partition table starts at byte 446 with 16-byte entries. In an entry, byte 0 is
        // the boot flag (0x80 means active), byte 4 the type, bytes 8–11 the first sector and
        // bytes 12–15 the sector count. So 454 is the first entry's start, 450 its type and 458
        // its length.
        QCOMPARE(int{disk[446]}, 0x80);
        QCOMPARE(le32(454), 32u);
        QCOMPARE(int{disk[450]}, 0x0E);
        // Entries 2 to 4 must have a sector count of zero, so the disk holds exactly one
        // partition.
        for (int entry = 1; entry < 4; ++entry) {
            QCOMPARE(le32(446 + 16 * entry + 12), 0u);
        }
        // The partition is cut out at sector 32, with its length taken from the table, and written
        // to p1 in the fixture's directory so it can be checked on its own.
        const std::string partition = Partition(m_sticks->File("sdb"), 32 * 512,
                                                std::uint64_t{le32(458)} * 512, m_sticks->m_dir.File("p1"));
        // fsck.fat -n checks without changing anything, and an exit status of 0 means it found no
        // errors.
        const std::string command = "fsck.fat -n '" + partition + "' >/dev/null 2>&1";
        QCOMPARE(std::system(command.c_str()), 0);
    }
};

DRAVELON_GUI_TEST_MAIN(BootWizardTest)
#include "bootwizard_test.moc"
