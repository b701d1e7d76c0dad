// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform, over played drives: the controls
// are found by their numbers and used as a user uses them.
#include "core/settings/selfexesettings.h"
#include "core/settings/settings.h"
#include "dravelon/bootwizard/bootdiskwizarddlg.h"
#include "dravelon/cli/runcommandline.h"
#include "dravelon/startup/desktopcommandline.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycombobox.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/progressdlg.h"
#include "dravelon/window/dravelondlg.h"
#include "dravelon/window/imagefiledialogs.h"
#include "dravelon/window/mainmenu.h"
#include "guitesting.h"
#include "platform/instancechecker.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/imagewriting.h"
#include "support/tempdir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>

#include <future>
#include <memory>
#include <sys/stat.h>

namespace {

// 4096 sectors of 512 bytes are 2 097 152 bytes, which the drive lists show as 2.00 MB.
constexpr std::uint64_t kDiskSectors = 4096;

// The store read directly, without the code under test.
QVariant Stored(const QString& key) {
    // Opened as an ini store in the user scope under these names. The tests compare what it holds
    // with what the window wrote, without going through CSettings.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    return store.value(key);
}

QString Text(const QWidget& window, int number) {
    // Returns the text of the QLabel with that control number.
    return Control<QLabel>(window, number)->text();
}

QStringList Items(const CMyComboBoxEx& list) {
    // Each row is prefixed with as many spaces as its indent. A volume indented by 2 under its
    // disk therefore reads "  Local Disk [sdx1]".
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items << QString(list.Indent(i), QLatin1Char(' ')) + list.itemText(i);
    }
    return items;
}

// Cancels the progress dialog once it is on screen.
void CancelWhenShown() {
    // The timer has no parent. Once it has clicked, it stops and deletes itself through
    // deleteLater. Until then it polls every 10 ms, including inside the modal loop of the
    // operation the caller starts after this call.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* dialog = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // Button 2 of the progress dialog cancels. The confirmation it raises is answered by
            // the caller's BoxAnswerer.
            QTest::mouseClick(FindControl<QPushButton>(*dialog, 2), Qt::LeftButton);
        }
    });
    timer->start();
}

// A radio button reacts to clicks on its circle and its text, not on the
// rest of its row.
void ClickRadio(QRadioButton& radio) {
    QTest::mouseClick(&radio, Qt::LeftButton, {},
                      QPoint(radio.fontMetrics().height() / 2 + 2, radio.height() / 2));
}

// Notes when a progress dialog is shown anywhere in the program.
class ShowWatcher : public QObject {
public:
    // Installed on the application, the filter sees the events of every object, including progress
    // dialogs created later. It is removed again on destruction.
    ShowWatcher() { QApplication::instance()->installEventFilter(this); }
    ~ShowWatcher() override { QApplication::instance()->removeEventFilter(this); }
    bool progressShown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<CProgressDlg*>(watched) != nullptr) {
            progressShown = true;
        }
        // Returning false lets every event reach its object, so the filter only observes.
        return false;
    }
};

// Byte i is (sector number × 7 + i × seed) truncated to 8 bits. With seed 1, byte 513 lies in
// sector 1 and gives 7 + 513 = 520, stored as 8. Different seeds give disks with different
// contents.
std::vector<std::uint8_t> Pattern(std::uint64_t sectors, unsigned seed) {
    std::vector<std::uint8_t> bytes(sectors * 512);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>((i / 512) * 7 + i * seed);
    }
    return bytes;
}

} // namespace

// Each test starts with an empty settings store and a played device system holding /dev/sdx of
// 4096 sectors with one partition. Every window in a test runs against that system.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void BothDriveListsShowTheDisksWithTheirVolumes();
    void DeviceChangesRefreshTheListsOnceAfterTheDelay();
    void ReadDiskThenWriteDiskCopiesTheDisk();
    void ReadDiskRefusesWhatItMayNotCreate();
    void ACancelledReadLeavesNoFile();
    void WriteDiskWritesOnlyAfterItsQuestions();
    void TheSystemDiskIsNeverWritten();
    void TheWritePanelRefusesWhatIsNoImage();
    void AHandedInPathIsShownInTheWritePanel();
    void APathHandedInDuringAnOperationWaitsForItsEnd();
    void ASecondStartHandsItsPathOver();
    void TheProgramStartedAgainHandsOverAndEnds();
    void ADropUsesTheFirstFile();
    void KeysNeverCloseTheWindowNorStartUnasked();
    void TheMenuHasEveryCommand();
    void TheDiskMenuOpensTheBootDiskWizardForAUsbDrive();
    void HistoriesAndPositionOutliveTheWindow();
    void TheModeEnablesOnePanel();
    void TheImageFileDialogsExplainWhatTheyShow();
    void ACommandLineFromTheDesktopTalksInDialogs();

private:
    // Shows the window and waits until it is exposed. A window that never appears only logs a
    // warning, and the test then fails later on its controls.
    std::unique_ptr<CDravelonDlg> NewWindow(CInstanceChecker* checker = nullptr);
    // Adds /dev/<name> of `sectors` sectors of a pattern, with one partition
    // <name>1 over sectors 63 to 2047 when it is large enough and asked for.
    std::string AddDisk(const std::string& name, std::uint64_t sectors, unsigned seed, bool partition = true);
    // An image file of a disk with two partitions, `sectors` long.
    std::string MakeImage(const std::string& name, std::uint64_t sectors, const std::string& description);

    std::unique_ptr<TempDir> m_dir;
    // The played drives. Tests add disks, remove them, mark system disks and set volume or bus
    // facts on them, before or while a window is open.
    std::unique_ptr<platform::TestDeviceSystem> m_system;
    // Tests change these, such as the compression method, before NewWindow hands them to the
    // window.
    CSettings m_settings;
};

void WindowTest::init() {
    // Clearing the store keeps one test's histories and position from filling the next test's
    // window.
    ClearSettingsStore();
    m_dir = std::make_unique<TempDir>();
    m_system = std::make_unique<platform::TestDeviceSystem>();
    m_settings = CSettings();
    m_settings.PlaySound = 0;
    AddDisk("sdx", kDiskSectors, 1);
}

void WindowTest::cleanup() {
    // The device system goes before the folder holding its disk files.
    m_system.reset();
    m_dir.reset();
}

std::unique_ptr<CDravelonDlg> WindowTest::NewWindow(CInstanceChecker* checker) {
    // The checker is optional. Only the tests of a second start pass one, and the others get
    // nullptr.
    auto window = std::make_unique<CDravelonDlg>(m_settings, *m_system, checker, nullptr);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        qWarning("the window was not shown");
    }
    return window;
}

std::string WindowTest::AddDisk(const std::string& name, std::uint64_t sectors, unsigned seed,
                                bool partition) {
    DiskImage disk(sectors);
    const std::vector<std::uint8_t> bytes = Pattern(sectors, seed);
    // The pattern fills the whole disk. Sector 0 is then zeroed, so the only partition entry is
    // the one written below.
    std::copy(bytes.begin(), bytes.end(), disk.Bytes().begin());
    std::fill(disk.Sector(0), disk.Sector(0) + 512, 0);
    // Only disks of more than 2048 sectors get the partition, which runs from sector 63 to 2047,
    // that is 2048 − 63 = 1985 sectors. A 1024-sector disk therefore shows as "/dev/sdy []" with
    // no volume row.
    const bool partitioned = partition && sectors > 2048;
    if (partitioned) {
        disk.Entry(0, 0, 0x80, 0x0C, 63, 2048 - 63);
    }
    const std::string file = m_dir->File(name + ".disk");
    disk.Save(file);
    // The device system learns of the disk and its partition separately from the table inside the
    // file. The lists show what the device system reports.
    m_system->AddDisk(name, file);
    if (partitioned) {
        m_system->AddPartition(name, name + "1", 63, 2048 - 63);
    }
    return file;
}

std::string WindowTest::MakeImage(const std::string& name, std::uint64_t sectors,
                                  const std::string& description) {
    DriveInfo drive;
    drive.DRIVETYPE = "Physical Drive";
    drive.BYTESPERSEC = 512;
    drive.SECTORSTOTAL = sectors;
    drive.SECTORSUSED = sectors;
    drive.BUFFERSIZE = 65536;
    drive.VENDORNAME = "RIG";
    drive.PRODUCTNAME = "Stick";
    CPartitionInfo first;
    // StartingOffset and PartitionLength are in bytes. The start is 63 × 512 = 32 256, later shown
    // as "32 256 bytes", and the length is 1000 sectors.
    first.StartingOffset = 63 * 512;
    first.PartitionLength = 1000 * 512;
    first.PartitionType = 0x0C;
    first.BootIndicator = 0x80;
    CPartitionInfo second = first;
    // The second partition starts where the first ends, at 63 + 1000 = 1063 sectors or 544 256
    // bytes. Its length, copied from the first, stays 1000 sectors.
    second.StartingOffset = 1063 * 512;
    second.PartitionType = 0x83;
    second.BootIndicator = 0;
    const std::string path = m_dir->File(name);
    PartitionList partitions;
    AddPartition(partitions, first);
    AddPartition(partitions, second);
    // The image's sectors are Pattern(sectors, 5), which the written disk is later compared with.
    // A failure ends the whole run through qFatal.
    if (WriteTestImage(path, drive, partitions, Pattern(sectors, 5), description) != 0) {
        qFatal("the image %s could not be made", path.c_str());
    }
    return path;
}

void WindowTest::BothDriveListsShowTheDisksWithTheirVolumes() {
    AddDisk("sdy", 1024, 2);
    auto window = NewWindow();
    const auto* read = Control<CMyComboBoxEx>(*window, 1072);
    const auto* write = Control<CMyComboBoxEx>(*window, 1074);
    // Expected rows: sdx, then its volume sdx1 indented below it, then sdy of 1024 sectors (524
    // 288 bytes, shown as 512.00 kB) with no volume.
    QCOMPARE(Items(*read),
             (QStringList{"/dev/sdx [sdx1] [2.00 MB]", "  Local Disk [sdx1]", "/dev/sdy [] [512.00 kB]"}));
    QCOMPARE(Items(*write), Items(*read));
    // The disk rows carry 0x80000000 and 0x80000001 in list order, and the volume row between them
    // carries 0.
    QCOMPARE(read->Data(0), 0x80000000u);
    QCOMPARE(read->Data(2), 0x80000001u);
    QCOMPARE(read->Data(1), 0u);
    QVERIFY(!read->itemIcon(0).isNull());
    QCOMPARE(read->currentIndex(), 0);
}

void WindowTest::DeviceChangesRefreshTheListsOnceAfterTheDelay() {
    AddDisk("sdy", 1024, 2);
    auto window = NewWindow();
    auto* read = Control<CMyComboBoxEx>(*window, 1072);
    // Index 2 is sdy's row, after sdx and its volume.
    read->setCurrentIndex(2); // /dev/sdy
    AddDisk("sdz", 1024, 3);
    // Two notices arrive in a row, and the lists stay unchanged right after them with a refresh
    // pending.
    window->DeviceChanged();
    window->DeviceChanged();
    // Nothing happens at once: the lists follow once the events settle.
    QCOMPARE(read->count(), 3);
    QVERIFY(window->RefreshPending());
    // QTRY waits for the delayed refresh. The new sdz row brings the count to 4, and sdy stays
    // selected by its text although rows changed.
    QTRY_COMPARE(read->count(), 4);
    QCOMPARE(read->currentText(), QStringLiteral("/dev/sdy [] [512.00 kB]"));

    // The selected drive goes: the selection stays at its position.
    m_system->Remove("sdy");
    window->DeviceChanged();
    // sdy's row was at index 2. After its removal sdz moves into that index and becomes the
    // selection.
    QTRY_COMPARE(read->count(), 3);
    QCOMPARE(read->currentIndex(), 2);
    QCOMPARE(read->currentText(), QStringLiteral("/dev/sdz [] [512.00 kB]"));
    // And when its position is gone too, the first is chosen.
    m_system->Remove("sdz");
    window->DeviceChanged();
    QTRY_COMPARE(read->count(), 2);
    // With two rows left, index 2 no longer exists, so the selection falls back to row 0.
    QCOMPARE(read->currentIndex(), 0);
}

void WindowTest::ReadDiskThenWriteDiskCopiesTheDisk() {
    // A second disk the same size as sdx, but with seed 9, so its bytes differ from sdx until the
    // write.
    const std::string target = AddDisk("sdz", kDiskSectors, 9);
    auto window = NewWindow();
    QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
    const std::string image = m_dir->File("stick.ifc");

    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1072), "/dev/sdx"));
    Control<CMyComboBox>(*window, 1225)->setEditText(QString::fromStdString(image));
    // The description typed here is stored in the image. It appears in box 1014 of the Write panel
    // once the image is chosen there.
    Control<QPlainTextEdit>(*window, 1012)->setPlainText(QStringLiteral("the stick"));
    {
        BoxAnswerer boxes;
        QTest::mouseClick(Control<CMyButton>(*window, 1016), Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList());
    }
    // Exactly one OperationFinished per click. 1 is the result this test expects of a finished
    // read.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.takeFirst().at(0).toInt(), 1);
    QVERIFY(QFile::exists(QString::fromStdString(image)));
    // The path used becomes entry 0 of the stored read history.
    QCOMPARE(Stored("Settings/Read Image File/Read Image File0").toString(), QString::fromStdString(image));

    // Back onto another disk, from the Write panel.
    ClickRadio(*Control<QRadioButton>(*window, 1001));
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1074), "/dev/sdz"));
    Control<CMyComboBox>(*window, 1226)->setEditText(QString::fromStdString(image));
    {
        BoxAnswerer boxes{QMessageBox::Yes};
        QTest::mouseClick(Control<CMyButton>(*window, 1018), Qt::LeftButton);
        QCOMPARE(boxes.Texts().size(), 1);
        // The single question names the target device, and answering Yes lets the write run.
        QVERIFY(boxes.Texts()[0].startsWith(QStringLiteral("This will overwrite the content of /dev/sdz")));
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.takeFirst().at(0).toInt(), 1);
    QCOMPARE(Control<QPlainTextEdit>(*window, 1014)->toPlainText(), QStringLiteral("the stick"));
    // The whole written disk is compared with the source disk's backing file.
    QCOMPARE(ReadWholeFile(target), ReadWholeFile(m_system->Get("sdx").file));
}

void WindowTest::ReadDiskRefusesWhatItMayNotCreate() {
    const std::string existing = m_dir->File("old.img");
    WriteWholeFile(existing, std::string("keep me"));
    const std::string folder = m_dir->File("folder.img");
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    struct Case {
        const char* label;
        std::string path;
        QMessageBox::StandardButton answer;
        QString message;
    };
    // Each case gives the path typed, the answer to its single box and that box's exact text.
    // Every case is expected to end with result 0 and no read.
    const Case cases[] = {
        {"an existing file, not replaced", existing, QMessageBox::No,
         QString::fromStdString(existing + " already exists.\nDo you want to replace it?")},
        {"a folder", folder, QMessageBox::Ok,
         QString::fromStdString(folder + " is not a file. Image files can only be created as files.")},
        {"a device", "/dev/null", QMessageBox::Ok,
         QStringLiteral("/dev/null is not a file. Image files can only be created as files.")},
    };
    auto window = NewWindow();
    QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
    for (const Case& c : cases) {
        Control<CMyComboBox>(*window, 1225)->setEditText(QString::fromStdString(c.path));
        BoxAnswerer boxes{c.answer};
        QTest::mouseClick(Control<CMyButton>(*window, 1016), Qt::LeftButton);
        QVERIFY2(boxes.Texts() == QStringList{c.message}, c.label);
        QCOMPARE(finished.takeLast().at(0).toInt(), 0);
    }
    // Answering No to the replace question left the seven bytes of the existing file as they were.
    QCOMPARE(ReadWholeFile(existing), std::vector<std::uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));

    // A drive that went between choosing it and pressing the button.
    AddDisk("sdy", 1024, 2);
    // RefreshDriveLists takes sdy in at once, without the delay DeviceChanged waits for. The disk
    // is then removed without a refresh, so the list still offers it when the button is pressed.
    window->RefreshDriveLists();
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1072), "/dev/sdy"));
    m_system->Remove("sdy");
    const std::string gone = m_dir->File("gone.img");
    Control<CMyComboBox>(*window, 1225)->setEditText(QString::fromStdString(gone));
    {
        BoxAnswerer boxes;
        QTest::mouseClick(Control<CMyButton>(*window, 1016), Qt::LeftButton);
        QCOMPARE(boxes.Texts().size(), 1);
        // The message names the missing drive. No image file is created, and the window stays
        // open.
        QVERIFY2(boxes.Texts()[0].contains(QStringLiteral("/dev/sdy")), qPrintable(boxes.Texts()[0]));
    }
    QCOMPARE(finished.takeLast().at(0).toInt(), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(gone)));
    QVERIFY(window->isVisible());

    // Without any drive there is nothing to read from. A system of its own:
    // the first window, still open, may refresh its lists from the old one
    // while the message box waits.
    platform::TestDeviceSystem emptySystem;
    auto empty = std::make_unique<CDravelonDlg>(m_settings, emptySystem, nullptr, nullptr);
    empty->show();
    Control<CMyComboBox>(*empty, 1225)->setEditText(QString::fromStdString(m_dir->File("none.img")));
    BoxAnswerer boxes;
    // The empty system leaves the drive list with no row, so the read stops at a message before
    // any file is made.
    QTest::mouseClick(Control<CMyButton>(*empty, 1016), Qt::LeftButton);
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY(boxes.Texts()[0].startsWith(QStringLiteral("There is no disk drive to choose.")));
    QVERIFY(!QFile::exists(QString::fromStdString(m_dir->File("none.img"))));
}

void WindowTest::ACancelledReadLeavesNoFile() {
    // A disk large enough, and compressed slowly enough, to be cancelled long
    // before its end.
    AddDisk("sdy", 131072, 4);
    m_settings.CompressionMethod = 0;
    auto window = NewWindow();
    QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
    const std::string image = m_dir->File("cancelled.ifc");
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1072), "/dev/sdy"));
    Control<CMyComboBox>(*window, 1225)->setEditText(QString::fromStdString(image));
    BoxAnswerer boxes{QMessageBox::Yes};
    // The timer is started before the click, since the click only returns after the operation has
    // ended.
    CancelWhenShown();
    QTest::mouseClick(Control<CMyButton>(*window, 1016), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.takeFirst().at(0).toInt(), 2);
    // Cancelling asks for confirmation. The answerer's Yes confirms it, and 2 is the expected
    // result of the cancelled read.
    QVERIFY(boxes.Saw(QStringLiteral("Do you want to cancel the operation?")));
    QVERIFY(!QFile::exists(QString::fromStdString(image)));
}

void WindowTest::WriteDiskWritesOnlyAfterItsQuestions() {
    const std::string image = MakeImage("disk.ifu", kDiskSectors, "two partitions");
    // sds has 1024 sectors (512.00 kB), less than the 4096-sector image.
    const std::string small = AddDisk("sds", 1024, 6);
    // A stick formatted without partitions: its volume is the whole stick.
    const std::string stick = AddDisk("sdv", 8192, 7, false);
    // With volume facts and no partition, the whole stick appears as a volume row, "Local Disk
    // [sdv]".
    m_system->Get("sdv").volume = platform::VolumeFacts{"vfat", "FAT16", "STICK", "", ""};
    // Snapshots taken before the window exists. Every refused attempt below must leave these bytes
    // unchanged.
    const std::vector<std::uint8_t> before = ReadWholeFile(m_system->Get("sdx").file);
    const std::vector<std::uint8_t> smallBefore = ReadWholeFile(small);
    const std::vector<std::uint8_t> stickBefore = ReadWholeFile(stick);
    auto window = NewWindow();
    QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
    ClickRadio(*Control<QRadioButton>(*window, 1001));
    Control<CMyComboBox>(*window, 1226)->setEditText(QString::fromStdString(image));

    // Too small for the image.
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1074), "/dev/sds"));
    {
        BoxAnswerer boxes;
        QTest::mouseClick(Control<CMyButton>(*window, 1018), Qt::LeftButton);
        // The size check comes first and raises no overwrite question: one box only, 512.00 kB
        // against 2.00 MB.
        QCOMPARE(boxes.Texts(),
                 QStringList{"The disk drive (512.00 kB) is too small to fit the image file (2.00 MB)."});
    }
    QCOMPARE(finished.takeLast().at(0).toInt(), 0);
    QCOMPARE(ReadWholeFile(small), smallBefore);

    // The overwrite question answered No.
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1074), "/dev/sdx"));
    {
        BoxAnswerer boxes{QMessageBox::No};
        QTest::mouseClick(Control<CMyButton>(*window, 1018), Qt::LeftButton);
        // The single box is the overwrite question, and answering No ends with result 0.
        QCOMPARE(boxes.Texts().size(), 1);
    }
    QCOMPARE(finished.takeLast().at(0).toInt(), 0);
    QCOMPARE(ReadWholeFile(m_system->Get("sdx").file), before);

    // The drive type question too: a volume is no disk.
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1074), "Local Disk [sdv]"));
    {
        BoxAnswerer boxes{QMessageBox::No};
        QTest::mouseClick(Control<CMyButton>(*window, 1018), Qt::LeftButton);
        // The image's DRIVETYPE "Physical Drive" differs from the volume row's type. This question
        // is the only box, so answering No stops before any overwrite question.
        QCOMPARE(boxes.Texts(),
                 QStringList{"The drive type between the image file and disk drive differs.\n\n"
                             "Image File: Physical Drive\nDisk Drive: Local Disk\n\n"
                             "Do you want to continue?"});
    }
    QCOMPARE(finished.takeLast().at(0).toInt(), 0);
    QCOMPARE(ReadWholeFile(stick), stickBefore);

    // Yes: the disk holds the image's sectors.
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1074), "/dev/sdx"));
    {
        // Yes answers whatever is asked for sdx, so the write runs to its end.
        BoxAnswerer boxes{QMessageBox::Yes};
        QTest::mouseClick(Control<CMyButton>(*window, 1018), Qt::LeftButton);
    }
    QCOMPARE(finished.takeLast().at(0).toInt(), 1);
    // The disk now holds the image's sectors: Pattern seed 5 over all 4096 sectors.
    QCOMPARE(ReadWholeFile(m_system->Get("sdx").file), Pattern(kDiskSectors, 5));
}

void WindowTest::TheSystemDiskIsNeverWritten() {
    const std::string image = MakeImage("disk.ifu", kDiskSectors, "");
    // Listing /dev/sdx among the system paths marks it as the disk that must not be written.
    m_system->systemPaths = {"/dev/sdx"};
    const std::vector<std::uint8_t> before = ReadWholeFile(m_system->Get("sdx").file);
    auto window = NewWindow();
    QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
    // Handing in the image fills the Write panel and selects Write mode, which the click on 1018
    // below needs, without touching the radio buttons.
    window->HandInPath(image, CDravelonDlg::PathSource::Drop);
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1074), "/dev/sdx"));
    BoxAnswerer boxes{QMessageBox::Yes};
    QTest::mouseClick(Control<CMyButton>(*window, 1018), Qt::LeftButton);
    // Even with Yes to every question, the write ends with -1 and the refusal message, and the
    // disk keeps its bytes.
    QCOMPARE(finished.takeLast().at(0).toInt(), -1);
    QVERIFY(
        boxes.Saw(QStringLiteral("For security reasons /dev/sdx is not allowed in any write operations.")));
    QCOMPARE(ReadWholeFile(m_system->Get("sdx").file), before);
}

void WindowTest::TheWritePanelRefusesWhatIsNoImage() {
    const std::string folder = m_dir->File("images");
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    const std::string damaged = m_dir->File("damaged.ifc");
    // 3000 bytes of 'z': a file long enough to be read, but without the image file signature.
    WriteWholeFile(damaged, std::string(3000, 'z'));
    const std::vector<std::uint8_t> before = ReadWholeFile(m_system->Get("sdx").file);
    struct Case {
        std::string path;
        QString message;
    };
    // Messages are compared by prefix, so text after them may vary.
    const Case cases[] = {
        {folder, QString::fromStdString(folder + " is a folder, not an image file.")},
        {"/dev/null",
         QStringLiteral("/dev/null is not an image file: only files can be written to a disk drive.")},
        {m_dir->File("missing.ifc"),
         QString::fromStdString("Failed to open " + m_dir->File("missing.ifc") + ".")},
        {damaged, QString::fromStdString(damaged + " does not contain a valid image file signature.")},
    };
    auto window = NewWindow();
    QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
    ClickRadio(*Control<QRadioButton>(*window, 1001));
    for (const Case& c : cases) {
        Control<CMyComboBox>(*window, 1226)->setEditText(QString::fromStdString(c.path));
        BoxAnswerer boxes{QMessageBox::Yes};
        QTest::mouseClick(Control<CMyButton>(*window, 1018), Qt::LeftButton);
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts()[0].startsWith(c.message), qPrintable(boxes.Texts()[0]));
        QCOMPARE(finished.takeLast().at(0).toInt(), 0);
        // A refusal never closes the window, so the next case runs in the same one.
        QVERIFY(window->isVisible());
    }
    QCOMPARE(ReadWholeFile(m_system->Get("sdx").file), before);
}

void WindowTest::AHandedInPathIsShownInTheWritePanel() {
    const std::string image = MakeImage("handed.ifc", kDiskSectors, "from the command line");
    auto window = NewWindow();
    // Handing in an image returns false, so the window keeps running. The unreadable settings file
    // below returns true when it comes from the command line.
    QVERIFY(!window->HandInPath(image, CDravelonDlg::PathSource::CommandLine));
    QCOMPARE(window->CurrentMode(), CDravelonDlg::Mode::Write);
    QVERIFY(Control<QRadioButton>(*window, 1001)->isChecked());
    QCOMPARE(Control<CMyComboBox>(*window, 1226)->currentText(), QString::fromStdString(image));
    QCOMPARE(Control<QPlainTextEdit>(*window, 1014)->toPlainText(), QStringLiteral("from the command line"));
    // The image's 4096 sectors, shown with a space as thousands separator.
    QCOMPARE(Text(*window, 1076), QStringLiteral("4 096"));
    // Only the part of the size text that does not depend on the compression ratio is checked.
    QVERIFY(Text(*window, 1077).contains(QStringLiteral(" / 2.00 MB (RLE ")));
    QCOMPARE(Text(*window, 1140), QStringLiteral("Model Name:"));
    QCOMPARE(Text(*window, 1097), QStringLiteral("RIG Stick"));
    auto* partitions = Control<CMyComboBoxEx>(*window, 1083);
    QVERIFY(partitions->isVisibleTo(window.get()));
    QCOMPARE(Items(*partitions), (QStringList{"Partition 1", "Partition 2"}));
    // The first partition's start: 63 × 512 bytes.
    QCOMPARE(Text(*window, 1081), QStringLiteral("32 256 bytes"));
    QVERIFY(!Control<QLabel>(*window, 1088)->isVisibleTo(window.get()));
    // Choosing the second partition shows its facts.
    partitions->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which is what a user's pick sends, so the
    // test emits it itself.
    emit partitions->activated(1);
    // The second partition starts at 1063 × 512 = 544 256 bytes. With its BootIndicator at 0,
    // label 1099 reads No.
    QCOMPARE(Text(*window, 1081), QStringLiteral("544 256 bytes"));
    QCOMPARE(Text(*window, 1099), QStringLiteral("No"));

    // A settings file goes to the wizard settings editor, not to the Write
    // panel. One that cannot be read is told and opens no editor; from the
    // command line the program then ends, from a drop the window stays.
    const std::string missing = m_dir->File("missing.ssf");
    {
        BoxAnswerer boxes;
        QStringList opened;
        // Any dialog the handed-in path opens is recorded and rejected. The empty list afterwards
        // shows that no editor was opened.
        boxes.dialogs = [&](QWidget& dialog) {
            opened << QString::fromUtf8(dialog.metaObject()->className());
            static_cast<QDialog&>(dialog).reject();
            return true;
        };
        QVERIFY(window->HandInPath(missing, CDravelonDlg::PathSource::CommandLine));
        QVERIFY(!window->HandInPath(missing, CDravelonDlg::PathSource::Drop));
        // One failure box per hand-in, two in total, and both start with the same text.
        QCOMPARE(boxes.Texts().size(), 2);
        for (const QString& text : boxes.Texts()) {
            QVERIFY2(text.startsWith(QString::fromStdString("Failed to open " + missing + ".")),
                     qPrintable(text));
        }
        QVERIFY(opened.isEmpty());
    }
    // A readable one is edited, and saved where it was when the editor ends
    // with OK.
    CSelfExeSettings dropped;
    dropped.FilePath = m_dir->File("dropped.ssf");
    dropped.PRODUCTNAME = "Dropped";
    CErrorInfo error;
    // Written with only the product name set, so the edits below are the only other change.
    QCOMPARE(dropped.WriteSettingsFile(error), 0);
    // Both sources open the editor. Each round appends " and edited" to the product name and
    // presses OK, so two rounds give "Dropped and edited and edited".
    for (const auto source : {CDravelonDlg::PathSource::Drop, CDravelonDlg::PathSource::SecondStart}) {
        BoxAnswerer boxes;
        QString caption;
        boxes.dialogs = [&](QWidget& dialog) {
            caption = dialog.windowTitle();
            // The name field 1020 lies inside the child named after control 151. Button 1 of the
            // editor is its OK.
            auto* about = dialog.findChild<QWidget*>(ControlName(151));
            auto* name = FindControl<QLineEdit>(*about, 1020);
            name->setText(name->text() + QStringLiteral(" and edited"));
            QTest::mouseClick(FindControl<QPushButton>(dialog, 1), Qt::LeftButton);
            return true;
        };
        QVERIFY(!window->HandInPath(dropped.FilePath, source));
        QCOMPARE(caption, QString::fromStdString("Skerrow Settings - " + dropped.FilePath));
        QVERIFY(boxes.Texts().isEmpty());
    }
    // A fresh object reads the file back, which shows that each OK saved to the same path.
    CSelfExeSettings saved;
    saved.FilePath = dropped.FilePath;
    QCOMPARE(saved.ReadSettingsFile(false, error), 0);
    QCOMPARE(saved.PRODUCTNAME, std::string("Dropped and edited and edited"));
    // The Write panel still shows the image handed in earlier, because settings files never
    // replace it.
    QCOMPARE(Control<CMyComboBox>(*window, 1226)->currentText(), QString::fromStdString(image));
}

void WindowTest::APathHandedInDuringAnOperationWaitsForItsEnd() {
    AddDisk("sdy", 131072, 4);
    // A 131072-sector disk with the slow compression keeps the read running long enough for the
    // timer to act.
    m_settings.CompressionMethod = 0;
    const std::string handed = MakeImage("handed.ifu", 64, "waited");
    auto window = NewWindow();
    QVERIFY(Choose(*Control<CMyComboBoxEx>(*window, 1072), "/dev/sdy"));
    Control<CMyComboBox>(*window, 1225)->setEditText(QString::fromStdString(m_dir->File("busy.ifc")));
    QString shownMeanwhile = QStringLiteral("not looked");
    auto* timer = new QTimer;
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            // The path is handed in while the progress dialog is up. The Write panel is read right
            // after and is expected to be still empty, and it shows the path only once the
            // cancelled read has ended.
            window->HandInPath(handed, CDravelonDlg::PathSource::SecondStart);
            shownMeanwhile = Control<CMyComboBox>(*window, 1226)->currentText();
            QTest::mouseClick(FindControl<QPushButton>(*dialog, 2), Qt::LeftButton);
        }
    });
    timer->start();
    BoxAnswerer boxes{QMessageBox::Yes};
    QTest::mouseClick(Control<CMyButton>(*window, 1016), Qt::LeftButton);
    // "not looked" would remain if the timer never fired. An empty string means it fired and the
    // panel had not yet taken the path.
    QCOMPARE(shownMeanwhile, QString());
    QCOMPARE(Control<CMyComboBox>(*window, 1226)->currentText(), QString::fromStdString(handed));
    QCOMPARE(Control<QPlainTextEdit>(*window, 1014)->toPlainText(), QStringLiteral("waited"));
}

void WindowTest::ASecondStartHandsItsPathOver() {
    const std::string image = MakeImage("second.ifu", 64, "");
    // This checker and each simulated second start use the same "QR", which is how they find each
    // other.
    CInstanceChecker checker("QR");
    QCOMPARE(checker.LockStartup(), 0);
    auto window = NewWindow(&checker);
    // Showing the window released the startup lock, which lets each second instance's LockStartup
    // succeed.
    QVERIFY2(!checker.HoldsStartupLock(), "the shown window is published");
    for (const std::optional<std::string>& text :
         {std::optional<std::string>("/cfi"), std::optional<std::string>(),
          std::optional<std::string>(image)}) {
        // Each round runs a second instance on another thread. It succeeds only if it gets the
        // lock, finds this instance running and hands its text over.
        auto second = std::async(std::launch::async, [text] {
            CInstanceChecker other("QR");
            return other.LockStartup() == 0 && other.PreviousInstanceRunning() &&
                   other.ActivatePreviousInstance(text);
        });
        // Polling with qWait keeps this thread's event loop running while the other thread works,
        // so the window can take the handover. A plain get() would block that loop.
        while (second.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            QTest::qWait(10);
        }
        QVERIFY(second.get());
        // A switch or no text at all only brings the window to the front.
        QCOMPARE(Control<CMyComboBox>(*window, 1226)->currentText(),
                 text == image ? QString::fromStdString(image) : QString());
    }
    // The image handed over in the last round switched the window to Write mode.
    QCOMPARE(window->CurrentMode(), CDravelonDlg::Mode::Write);
}

void WindowTest::TheProgramStartedAgainHandsOverAndEnds() {
    const std::string image = MakeImage("again.ifu", 64, "handed by the program");
    CInstanceChecker checker("QR");
    QCOMPARE(checker.LockStartup(), 0);
    auto window = NewWindow(&checker);
    struct Case {
        QStringList arguments;
        QString shown;
    };
    // A command line does not run while the window is open: it only brings the
    // window to the front (the missing file would otherwise be reported).
    const Case cases[] = {
        {{QStringLiteral("/cfi"), QStringLiteral("/i"), QStringLiteral("/nowhere/missing.ifc")}, QString()},
        {{QString::fromStdString(image)}, QString::fromStdString(image)},
        // Typed in another folder than the window's, a name still names that file.
        {{QStringLiteral("again.ifu")}, QString::fromStdString(image)},
    };
    for (const Case& c : cases) {
        QProcess second;
        // The working directory is the temp folder, so the relative name "again.ifu" resolves to
        // the image made there.
        second.setWorkingDirectory(QString::fromStdString(m_dir->Path()));
        second.start(QString::fromUtf8(DRAVELON_PROGRAM), c.arguments);
        QVERIFY(second.waitForStarted());
        // The second program is given up to 30 s to end on its own.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The second program ends normally with code 0 and writes nothing to stderr, including for
        // the missing file.
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(Control<CMyComboBox>(*window, 1226)->currentText(), c.shown);
        // Cleared after each case, so a case that only brings the window forward is seen to show
        // nothing.
        Control<CMyComboBox>(*window, 1226)->setEditText(QString());
    }
}

void WindowTest::ADropUsesTheFirstFile() {
    const std::string first = MakeImage("first.ifu", 64, "first");
    const std::string second = MakeImage("second.ifu", 64, "second");
    auto window = NewWindow();
    // Sends a drag enter and then a drop to the window. It returns whether the enter was accepted,
    // which is false for what the window does not take.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
        return enter.isAccepted();
    };
    QVERIFY(drop({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(second))}));
    // Only the first of the two files is taken, and its description is shown.
    QCOMPARE(Control<CMyComboBox>(*window, 1226)->currentText(), QString::fromStdString(first));
    QCOMPARE(Control<QPlainTextEdit>(*window, 1014)->toPlainText(), QStringLiteral("first"));

    BoxAnswerer boxes;
    // A folder raises one message and leaves the panel on the first image.
    drop({QUrl::fromLocalFile(QString::fromStdString(m_dir->Path()))});
    QCOMPARE(boxes.Texts(),
             QStringList{QString::fromStdString(m_dir->Path() + " is a folder, not an image file.")});
    QCOMPARE(Control<CMyComboBox>(*window, 1226)->currentText(), QString::fromStdString(first));
    // Addresses that are no local files are not taken.
    QVERIFY(!drop({QUrl(QStringLiteral("https://example.invalid/stick.ifc"))}));
}

void WindowTest::KeysNeverCloseTheWindowNorStartUnasked() {
    auto window = NewWindow();
    QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
    const std::string image = m_dir->File("typed.img");
    auto* path = Control<CMyComboBox>(*window, 1225);
    path->setEditText(QString::fromStdString(image));
    path->setFocus();
    // Escape in the edit field and on the window itself leave the window open.
    QTest::keyClick(path->lineEdit(), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
    // Return in the path field and Enter in the description start nothing: no finished signal and
    // no file.
    QTest::keyClick(path->lineEdit(), Qt::Key_Return);
    QTest::keyClick(Control<QPlainTextEdit>(*window, 1012), Qt::Key_Enter);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(image)));

    // On the button itself Enter presses it.
    auto* button = Control<CMyButton>(*window, 1016);
    button->setFocus();
    // The answerer covers any question the read might ask once the button is pressed.
    BoxAnswerer boxes;
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(finished.count(), 1);
    QVERIFY(QFile::exists(QString::fromStdString(image)));
}

void WindowTest::TheDiskMenuOpensTheBootDiskWizardForAUsbDrive() {
    auto window = NewWindow();
    // ControlName turns the command number into the object name the action is found by.
    QAction* command = window->findChild<QAction*>(ControlName(kCommandBootDiskWizard));
    QVERIFY(command != nullptr);
    {
        BoxAnswerer boxes;
        command->trigger();
        // With no USB disk, the command raises only this message and opens no wizard.
        QCOMPARE(boxes.Texts(), QStringList{"No USB Flash Drives were found on the system."});
    }

    AddDisk("sdu", 4096, 4, false);
    m_system->Get("sdu").facts.bus = "USB";
    window->DeviceChanged();
    // Waits until the delayed refresh has taken sdu in.
    QTRY_VERIFY(!window->RefreshPending());
    // While the wizard is open a second stick arrives: the window's notice
    // reaches the wizard, whose list then holds both.
    QStringList first;
    QStringList later;
    QTimer watch;
    watch.setInterval(20);
    // Runs every 20 ms while the wizard is the modal widget. The first look records its list, then
    // adds sdv with its bus written in lowercase and sends the notice. Once the list has two rows,
    // it records them and closes the wizard.
    connect(&watch, &QTimer::timeout, [&] {
        auto* wizard = qobject_cast<CBootDiskWizardDlg*>(QApplication::activeModalWidget());
        if (wizard == nullptr) {
            return;
        }
        const QStringList items = Items(*Control<CMyComboBoxEx>(*wizard, 1111));
        if (first.isEmpty()) {
            first = items;
            AddDisk("sdv", 8192, 5, false);
            m_system->Get("sdv").facts.bus = "usb";
            window->DeviceChanged();
        } else if (items.size() == 2) {
            later = items;
            wizard->reject();
        }
    });
    watch.start();
    // Closes a wizard still open after 30 s, so trigger returns and the test fails on the
    // comparisons instead of hanging.
    QTimer::singleShot(30000, [&] {
        if (auto* wizard = qobject_cast<CBootDiskWizardDlg*>(QApplication::activeModalWidget())) {
            wizard->reject();
        }
    });
    // trigger returns only once the wizard has closed.
    command->trigger();
    watch.stop();
    QCOMPARE(first, QStringList{"/dev/sdu [] [2.00 MB]"});
    // sdv has 8192 sectors (4 194 304 bytes, shown as 4.00 MB). It is listed although its bus is
    // written in lowercase.
    QCOMPARE(later, (QStringList{"/dev/sdu [] [2.00 MB]", "/dev/sdv [] [4.00 MB]"}));
}

void WindowTest::TheMenuHasEveryCommand() {
    struct Entry {
        int id;
        const char* popup;
        const char* text;
        const char* key;
    };
    // Each entry gives the command number, the title of its popup, its text with the & mnemonic
    // and its shortcut, where an empty key means none.
    const Entry entries[] = {
        {32779, "&File", "Conver&t...", "Ctrl+T"},
        {32778, "&File", "Check &Integrity...", "Ctrl+I"},
        {32780, "&File", "Change &Description...", "Ctrl+D"},
        {32789, "&File", "Import &Plinthor...", "Ctrl+F"},
        {32794, "&File", "&Varnholt...", "Ctrl+M"},
        {57665, "&File", "E&xit", ""},
        {32775, "&Edit", "&Settings...", ""},
        {32782, "&Skerrow", "&New Set", "Ctrl+N"},
        {32783, "&Skerrow", "&Open Set...", "Ctrl+O"},
        {32784, "&Skerrow", "&Preview Set...", "Ctrl+P"},
        {32790, "&Disk", "&Boot Disk Wizard...", ""},
        {32781, "&Disk", "&Erase Disk Surface...", ""},
        {32792, "&Disk", "&Create ISO From CD/DVD...", ""},
        {32785, "&Help", "Check For &Updates...", ""},
        {32776, "&Help", "&Documentation...", ""},
        {32786, "&Help", "Online &Support...", ""},
        {32777, "&Help", "&Feedback...", ""},
        {57664, "&Help", "&About Dravelon...", ""},
    };
    auto window = NewWindow();
    auto* bar = Control<QMenuBar>(*window, 129);
    QStringList popups;
    for (QAction* action : bar->actions()) {
        popups << action->text();
    }
    // The top-level order of the menu bar, control 129.
    QCOMPARE(popups, (QStringList{"&File", "&Edit", "&Skerrow", "&Disk", "&Help"}));
    for (const Entry& entry : entries) {
        auto* action = window->findChild<QAction*>(ControlName(entry.id));
        QVERIFY2(action != nullptr, entry.text);
        QCOMPARE(action->text(), QString::fromUtf8(entry.text));
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromUtf8(entry.key)));
        // Each action's parent is the popup menu that holds it.
        auto* menu = qobject_cast<QMenu*>(action->parent());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->title(), QString::fromUtf8(entry.popup));
    }
    // Separators: after Change Description, Import and Varnholt; after Open
    // Set; before About.
    auto separatorsAfter = [&](const char* popup) {
        QStringList after;
        for (QAction* top : bar->actions()) {
            if (top->text() != QLatin1String(popup)) {
                continue;
            }
            const QList<QAction*> items = top->menu()->actions();
            for (int i = 1; i < items.size(); ++i) {
                if (items[i]->isSeparator()) {
                    after << items[i - 1]->text();
                }
            }
        }
        return after;
    };
    QCOMPARE(separatorsAfter("&File"),
             (QStringList{"Change &Description...", "Import &Plinthor...", "&Varnholt..."}));
    QCOMPARE(separatorsAfter("&Skerrow"), QStringList{"&Open Set..."});
    QCOMPARE(separatorsAfter("&Help"), QStringList{"&Feedback..."});

    // A command's key reaches it: Ctrl+N opens the editor of a new set.
    {
        BoxAnswerer boxes;
        QStringList opened;
        boxes.dialogs = [&](QWidget& dialog) {
            opened << QString::fromUtf8(dialog.metaObject()->className());
            static_cast<QDialog&>(dialog).reject();
            return true;
        };
        // Ctrl+N sent to the window reaches the New Set command, whose editor is the only dialog
        // opened.
        QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(opened, QStringList{"CSelfExeSettingsDlg"});
        QVERIFY(boxes.Texts().isEmpty());
    }
    // Exit hides the window.
    window->findChild<QAction*>(ControlName(kCommandExit))->trigger();
    QVERIFY(!window->isVisible());
}

void WindowTest::HistoriesAndPositionOutliveTheWindow() {
    {
        // The window lives only in this scope. Closing it stores the histories and its position,
        // which are read back directly below.
        auto window = NewWindow();
        Control<CMyComboBox>(*window, 1225)->setEditText(QStringLiteral("/images/read.ifc"));
        Control<CMyComboBox>(*window, 1226)->setEditText(QStringLiteral("/images/write.ifc"));
        window->move(140, 120);
        window->close();
    }
    QCOMPARE(Stored("Settings/Read Image File/Read Image File0").toString(),
             QStringLiteral("/images/read.ifc"));
    // Each history holds a single entry, so entry 1 is empty.
    QCOMPARE(Stored("Settings/Read Image File/Read Image File1").toString(), QString());
    QCOMPARE(Stored("Settings/Write Image File/Write Image File0").toString(),
             QStringLiteral("/images/write.ifc"));
    QVERIFY(Stored("Init/HorizPos").isValid());
    auto again = NewWindow();
    // A new window lists the stored entries but leaves both edit fields empty.
    QCOMPARE(Control<CMyComboBox>(*again, 1225)->Entries(), QStringList{"/images/read.ifc"});
    QCOMPARE(Control<CMyComboBox>(*again, 1226)->Entries(), QStringList{"/images/write.ifc"});
    QVERIFY(Control<CMyComboBox>(*again, 1225)->currentText().isEmpty());
}

void WindowTest::TheModeEnablesOnePanel() {
    auto window = NewWindow();
    // readControls are expected enabled only in Read mode, and writeControls only in Write mode.
    const int readControls[] = {1072, 1225, 1015, 1016, 1191, 1012, 1059, 1060, 1061};
    const int writeControls[] = {1074, 1226, 1017, 1018, 1192, 1014, 1062, 1063, 1064, 1083, 1077, 1144};
    auto expectEnabled = [&](bool read) {
        for (int id : readControls) {
            // ControlName(id) in the failure message identifies the control that is in the wrong
            // state.
            QVERIFY2(Control<QWidget>(*window, id)->isEnabled() == read, qPrintable(ControlName(id)));
        }
        for (int id : writeControls) {
            QVERIFY2(Control<QWidget>(*window, id)->isEnabled() == !read, qPrintable(ControlName(id)));
        }
        // The radio buttons stay usable in both modes.
        QVERIFY(Control<QWidget>(*window, 1000)->isEnabled());
        QVERIFY(Control<QWidget>(*window, 1001)->isEnabled());
    };
    expectEnabled(true);
    ClickRadio(*Control<QRadioButton>(*window, 1001));
    QCOMPARE(window->CurrentMode(), CDravelonDlg::Mode::Write);
    expectEnabled(false);
    ClickRadio(*Control<QRadioButton>(*window, 1000));
    QCOMPARE(window->CurrentMode(), CDravelonDlg::Mode::Read);
    expectEnabled(true);
}

void WindowTest::TheImageFileDialogsExplainWhatTheyShow() {
    const std::string image = MakeImage("described.ifu", 64, "described here");
    const std::string raw = m_dir->File("raw.img");
    WriteWholeFile(raw, std::vector<std::uint8_t>(65536, 1));
    {
        // The open dialog reads and shows the description stored in an image.
        COpenImageDialog open(nullptr, true);
        open.ShowDescriptionOf(QString::fromStdString(image));
        QCOMPARE(open.ShownDescription(), QStringLiteral("described here"));
        QCOMPARE(FindControl<QPlainTextEdit>(open, 1096)->toPlainText(), QStringLiteral("described here"));
        open.ShowDescriptionOf(QString::fromStdString(raw));
        // A raw file of 65536 bytes holds no description, so nothing is shown.
        QVERIFY(open.ShownDescription().isEmpty());
        // The test expects 7 filters when passed true and 5 when passed false. With true, the
        // second to last lists the compressed suffixes.
        QCOMPARE(COpenImageDialog::Filters(true).size(), 7);
        QVERIFY(COpenImageDialog::Filters(true).last(2).first().contains(
            QStringLiteral("*.xz *.gz *.zst *.bz2 *.zip")));
        QCOMPARE(COpenImageDialog::Filters(false).size(), 5);
    }
    {
        CSaveImageDialog save(nullptr, 3);
        // Constructed with 3, the dialog reports FilterIndex 3 with the exe suffix.
        QCOMPARE(save.FilterIndex(), 3u);
        QVERIFY(save.DetailsText().startsWith(QStringLiteral("Create a self-extracting image file.")));
        QCOMPARE(save.defaultSuffix(), QStringLiteral("exe"));
        // The user choosing another type in the dialog's own list.
        auto* types = save.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        // What the list sends when the user picks an entry.
        types->setCurrentIndex(3);
        // setCurrentIndex sends neither signal, so both are emitted as the list sends them on a
        // pick.
        emit types->activated(3);
        emit types->textActivated(types->itemText(3));
        QCOMPARE(save.FilterIndex(), 4u);
        QVERIFY(save.DetailsText().startsWith(QStringLiteral("Create a raw image file.")));
        QCOMPARE(save.defaultSuffix(), QStringLiteral("img"));
    }
    // Run as the Browse button runs it: the chosen type is remembered, and an
    // existing file is only replaced after asking.
    struct Case {
        std::string file;
        int filter;
        QMessageBox::StandardButton answer;
        int result;
        std::uint32_t lastFileExt;
    };
    // Each case gives the file chosen, the 1-based filter picked, the answer to a replace
    // question, the expected result and lastFileExt afterwards. Refusing to replace gives −2 and
    // keeps the starting 4.
    const Case cases[] = {
        {m_dir->File("new.ifc"), 2, QMessageBox::Yes, 0, 2},
        {image, 1, QMessageBox::No, -2, 4},
        {image, 1, QMessageBox::Yes, 0, 1},
    };
    for (const Case& c : cases) {
        // Reset to 4 for each case. It becomes the chosen filter only when the dialog's result is
        // accepted.
        std::uint32_t lastFileExt = 4;
        BoxAnswerer boxes{c.answer};
        // The hook handles only the save dialog. Returning false leaves other dialogs to the
        // answerer, such as the replace question on an existing file.
        boxes.dialogs = [&](QWidget& dialog) {
            auto* save = qobject_cast<CSaveImageDialog*>(&dialog);
            if (save == nullptr) {
                return false;
            }
            // c.filter is 1-based and Filters() is zero-based, hence the −1.
            save->selectNameFilter(CSaveImageDialog::Filters()[c.filter - 1]);
            save->selectFile(QString::fromStdString(c.file));
            static_cast<QDialog*>(save)->accept();
            return true;
        };
        std::string chosen;
        WidgetUserInterface ui;
        const int result = RunSaveImageDialog(nullptr, ui, true, lastFileExt, chosen);
        QCOMPARE(result, c.result);
        QCOMPARE(lastFileExt, c.lastFileExt);
        // A path is only expected when the run ended with 0.
        if (result == 0) {
            QCOMPARE(chosen, c.file);
        }
    }
}

void WindowTest::ACommandLineFromTheDesktopTalksInDialogs() {
    const std::string image = MakeImage("checked.ifu", kDiskSectors, "");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        QString message;
    };
    const Case cases[] = {
        {{"/cfi", "/i", image}, 1, QStringLiteral("File content has been verified and is OK.")},
        {{"/cfi", "/i", m_dir->File("missing.ifu")},
         0,
         QString::fromStdString("Failed to open " + m_dir->File("missing.ifu") + ".")},
    };
    for (const Case& c : cases) {
        DesktopCommandLineUi ui(nullptr);
        BoxAnswerer boxes;
        // A new watcher per case, so progressShown starts false each time.
        ShowWatcher shown;
        QCOMPARE(RunCommandLine(c.arguments, m_settings, *m_system, ui), c.exitCode);
        // Copied before the watcher and answerer go out of scope at the end of the round.
        const bool progressShown = shown.progressShown;
        QVERIFY2(boxes.Texts().size() == 1 && boxes.Texts()[0].startsWith(c.message),
                 qPrintable(boxes.Texts().join(QLatin1Char('|'))));
        // Only the operation that ran had a progress dialog.
        QCOMPARE(progressShown, c.exitCode == 1);
    }
}

// The test class is declared in this file with Q_OBJECT, so its moc output is included right
// after.
DRAVELON_GUI_TEST_MAIN(WindowTest)
#include "window_test.moc"
