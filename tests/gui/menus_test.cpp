// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu commands and their dialogs on the offscreen platform,
// over played drives: every command opens its dialog or says why not, the
// settings dialog keeps what OK takes and nothing Cancel leaves, and the file
// and disk commands change the files and disks they name.
#include "core/frontend/badsectorlist.h"
#include "core/settings/settings.h"
#include "dravelon/dialogs/aboutdlg.h"
#include "dravelon/dialogs/badsectorsdlg.h"
#include "dravelon/dialogs/changedescriptiondlg.h"
#include "dravelon/dialogs/clihelpdlg.h"
#include "dravelon/dialogs/diskerasesurfacedlg.h"
#include "dravelon/dialogs/settingsdlg.h"
#include "dravelon/dialogs/settingspage.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/hyperlink.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycombobox.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/mylistctrl.h"
#include "dravelon/web/connectiontest.h"
#include "dravelon/window/dravelondlg.h"
#include "dravelon/window/imagefiledialogs.h"
#include "guitesting.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/imagewriting.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// 4096 sectors of 512 bytes make 2 MiB. This is the size the erase question shows as "[2.00 MB]"
// and the information dialog shows as "1220=4 096".
constexpr std::uint64_t kDiskSectors = 4096;

// Reads a key straight from the INI store that the application writes, not from m_settings, so the
// settings test sees what reached the store. A key that was never written gives an invalid
// QVariant, whose text is empty.
QVariant Stored(const QString& key) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "Kelvane Software", "Dravelon");
    return store.value(key);
}

// Finds the menu action by the object name that ControlName gives the command number. A missing
// action ends the whole run with qFatal instead of letting a case go on with nothing triggered.
// trigger() runs the command at once, so any dialog it opens is handled by the BoxAnswerer alive
// at the call.
void Trigger(QWidget& window, int command) {
    auto* action = window.findChild<QAction*>(ControlName(command));
    if (action == nullptr) {
        qFatal("command %d is missing", command);
    }
    action->trigger();
}

// Whether `haystack` holds `needle` anywhere.
bool Contains(const std::vector<std::uint8_t>& haystack, const std::string& needle) {
    // An empty needle counts as found, because std::search returns the start of the haystack for
    // it.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A value of a settings control, as text: "1"/"0" for check boxes and radio
// buttons, the text of a field.
QString ValueOf(const QWidget& control) {
    // Check boxes and radio buttons both derive from QAbstractButton and go by their checked
    // state. Every other control is taken as a QLineEdit, the only other kind the settings cases
    // name.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return qobject_cast<const QLineEdit*>(&control)->text();
}

// The counterpart of ValueOf: "1" checks a button and any other text unchecks it, and a field
// takes the text as it is.
void SetValue(QWidget& control, const QString& value) {
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        button->setChecked(value == QLatin1String("1"));
    } else {
        qobject_cast<QLineEdit*>(&control)->setText(value);
    }
}

// Answers the settings dialog once with `act`, then leaves it to the test.
std::function<bool(QWidget&)> OnSettings(std::function<void(CSettingsDlg&)> act) {
    // The flag sits on the heap because the returned function is copied into the answerer, and
    // every copy must see the same flag. Once the first settings dialog has been handled, later
    // ones fall through as unhandled.
    auto done = std::make_shared<bool>(false);
    return [act, done](QWidget& dialog) {
        auto* settings = qobject_cast<CSettingsDlg*>(&dialog);
        if (settings == nullptr || *done) {
            return false;
        }
        *done = true;
        act(*settings);
        return true;
    };
}

// Settings pages are found by their control number inside the dialog, like any other control.
CSettingsPage& Page(CSettingsDlg& dialog, int number) {
    return *Control<CSettingsPage>(dialog, number);
}

} // namespace

// QtTest calls init before each slot and cleanup after it. Each slot therefore starts with a fresh
// folder, a fresh device system holding the 2 MiB disk sdx with one partition, and default
// settings with no stored values.
class MenusTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void EveryCommandOpensItsDialogOrSaysWhy();
    void APostedCommandRunsAfterTheEventsBeforeIt();
    void EverySettingSurvivesOkAndNotCancel();
    void TheSettingsDialogShowsItsPagesInATree();
    void TheRetryCountIsCorrectedAndANonNumberKeepsTheDialogOpen();
    void DependentControlsFollowTheirSwitch();
    void ResettingTheTagsAsksFirst();
    void TheNextReadUsesTheChangedCompression();
    void ConvertCheckAndDescribeWorkOnTheChosenFiles();
    void ChangeDescriptionLeavesAReadOnlyFileAlone();
    void EraseThroughTheDialogZeroesTheDriveAndRefusesTheSystemDisk();
    void TheDiskInformationDialogsShowTheDrive();
    void TheBadSectorListSortsAndSavesWhatItShows();
    void TheAboutBoxAndTheCommandLineHelp();

private:
    // The window is shown and exposed before it is returned, so mouse clicks and focus reach it.
    // Each slot keeps it as a local, so it is gone before cleanup resets the device system.
    std::unique_ptr<CDravelonDlg> NewWindow();
    std::string AddDisk(const std::string& name, std::uint64_t sectors, bool partition = true);
    std::string MakeImage(const std::string& name, const std::string& description);
    // Handles the next "Open Image File" by choosing `path`.
    static std::function<bool(QWidget&)> OpenFile(const std::string& path);

    // These are held by pointer so that init can build new ones for each slot and cleanup can drop
    // them in a chosen order.
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<platform::TestDeviceSystem> m_system;
    CSettings m_settings;
};

void MenusTest::init() {
    // Clearing the store first means Stored reads only what the current slot wrote.
    ClearSettingsStore();
    m_dir = std::make_unique<TempDir>();
    m_system = std::make_unique<platform::TestDeviceSystem>();
    m_settings = CSettings();
    m_settings.PlaySound = 0;
    // Each slot starts with sdx: 4096 sectors and one partition at sector 63 (see AddDisk).
    AddDisk("sdx", kDiskSectors);
}

void MenusTest::cleanup() {
    // The offline stub that some slots install is removed here, so it does not carry into the next
    // slot. The device system goes before the folder, because its disks name files in that folder.
    SetConnectionTest(nullptr);
    m_system.reset();
    m_dir.reset();
}

std::unique_ptr<CDravelonDlg> MenusTest::NewWindow() {
    auto window = std::make_unique<CDravelonDlg>(m_settings, *m_system, nullptr, nullptr);
    window->show();
    // A window that is not exposed in time is only reported; the slot goes on and fails on its own
    // checks if it must.
    if (!QTest::qWaitForWindowExposed(window.get())) {
        qWarning("the window was not shown");
    }
    return window;
}

// Fills every sector with the pattern, then zeroes sector 0, so any partition entry comes only
// from Entry. With a partition, slot 0 gets 0x80 and type 0x0C, starting at sector 63 for 2048 -
// 63 = 1985 sectors. The device system gets the same range, so the table on the disk and the
// listed partition agree. Without one, sector 0 stays all zeros. Returns the backing file.
std::string MenusTest::AddDisk(const std::string& name, std::uint64_t sectors, bool partition) {
    DiskImage disk(sectors);
    disk.Pattern(0, sectors);
    std::fill(disk.Sector(0), disk.Sector(1), 0);
    if (partition) {
        disk.Entry(0, 0, 0x80, 0x0C, 63, 2048 - 63);
    }
    const std::string file = m_dir->File(name + ".disk");
    disk.Save(file);
    m_system->AddDisk(name, file);
    if (partition) {
        m_system->AddPartition(name, name + "1", 63, 2048 - 63);
    }
    return file;
}

// Makes an image of 1024 sectors of 512 bytes (512 KiB) with every sector used, filled with the
// same pattern as the disks, and carrying `description`. A failure ends the run, since every later
// step would need the file.
std::string MenusTest::MakeImage(const std::string& name, const std::string& description) {
    DriveInfo drive;
    drive.DRIVETYPE = "Physical Drive";
    drive.BYTESPERSEC = 512;
    drive.SECTORSTOTAL = 1024;
    drive.SECTORSUSED = 1024;
    drive.BUFFERSIZE = 65536;
    DiskImage data(1024);
    data.Pattern(0, 1024);
    const std::string path = m_dir->File(name);
    if (WriteTestImage(path, drive, {}, data.Bytes(), description) != 0) {
        qFatal("the image %s could not be made", path.c_str());
    }
    return path;
}

std::function<bool(QWidget&)> MenusTest::OpenFile(const std::string& path) {
    // Returns false for any other dialog, so callers can chain this handler ahead of their own, as
    // the convert and describe cases do.
    return [path](QWidget& dialog) {
        auto* open = qobject_cast<COpenImageDialog*>(&dialog);
        if (open == nullptr) {
            return false;
        }
        open->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(open)->accept();
        return true;
    };
}

// Every web check answers "offline", so the commands that need the network show that message
// instead of opening anything. Each dialog is rejected on sight, so no command gets past its first
// dialog. A case passes only if exactly its one dialog class, or none, was opened and exactly its
// one message, or none, was shown.
void MenusTest::EveryCommandOpensItsDialogOrSaysWhy() {
    auto window = NewWindow();
    // The commands that reach the maker's site, on a machine without a network.
    const QString offline = QStringLiteral("You need to be connected to the internet for this to work.");
    SetConnectionTest([] { return false; });
    struct Case {
        int command;
        QString dialog;  // the class of the dialog it opens, or empty
        QString message; // the start of the message it shows, or empty
    };
    const Case cases[] = {
        {32779, "COpenImageDialog", ""},
        {32778, "COpenImageDialog", ""},
        {32780, "COpenImageDialog", ""},
        {32789, "QFileDialog", ""},
        {32794, "", "Failed to open '"},
        {32775, "CSettingsDlg", ""},
        {32782, "CSelfExeSettingsDlg", ""},
        {32783, "QFileDialog", ""},
        {32784, "QFileDialog", ""},
        {32790, "", "No USB Flash Drives were found on the system."},
        {32781, "CDiskEraseSurfaceDlg", ""},
        {32792, "", "No CD/DVD Drives were found on the system."},
        {32785, "", offline},
        {32776, "", "Failed to open '"},
        {32786, "", offline},
        {32777, "", offline},
        {57664, "CAboutDlg", ""},
        {57670, "", "Failed to open '"},
    };
    for (const Case& c : cases) {
        // A fresh answerer per command keeps texts and opened dialogs from leaking between cases.
        BoxAnswerer boxes;
        QStringList opened;
        boxes.dialogs = [&](QWidget& dialog) {
            opened << QString::fromUtf8(dialog.metaObject()->className());
            static_cast<QDialog&>(dialog).reject();
            return true;
        };
        // The command has run to its end when Trigger returns, with every dialog and box already
        // answered.
        Trigger(*window, c.command);
        const QString what = QString::number(c.command);
        QVERIFY2(opened == (c.dialog.isEmpty() ? QStringList() : QStringList{c.dialog}), qPrintable(what));
        if (c.message.isEmpty()) {
            QVERIFY2(boxes.Texts().isEmpty(), qPrintable(what));
        } else {
            // Messages are compared only by their start, because the rest holds paths that depend
            // on where the program runs.
            QVERIFY2(boxes.Texts().size() == 1 && boxes.Texts()[0].startsWith(c.message), qPrintable(what));
        }
    }
    // The documentation and the separate program are named by their full paths.
    BoxAnswerer boxes;
    // With no dialog handler, this answerer only collects message boxes, in the order of the two
    // triggers, so index 0 belongs to 32776 and index 1 to 32794.
    Trigger(*window, 32776);
    Trigger(*window, 32794);
    QCOMPARE(boxes.Texts().size(), 2);
    QVERIFY(boxes.Texts()[0].contains(QStringLiteral("/Documentation/index.html'")));
    QVERIFY(boxes.Texts()[1].contains(QStringLiteral("/varnholt'")));
}

void MenusTest::APostedCommandRunsAfterTheEventsBeforeIt() {
    auto window = NewWindow();
    SetConnectionTest([] { return false; });
    BoxAnswerer boxes;
    // PostCommand only queues the command. The first check proves nothing has run yet, and
    // QTRY_COMPARE then spins the event loop until the queued command shows its box or the wait
    // times out.
    window->PostCommand(32785);
    // Posted, not run at once.
    QVERIFY(boxes.Texts().isEmpty());
    QTRY_COMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("You need to be connected to the internet for this to work.")});
}

// Each case has two rounds on the same window. First the value is set and OK (button 1) is
// pressed, and the store must hold it. Then the dialog is reopened: the control must show that
// value, the other value is typed in, and Cancel (button 2) is pressed, after which the store must
// be unchanged. `value` and `other` differ in every case, so a Cancel that stored anything would
// be caught.
void MenusTest::EverySettingSurvivesOkAndNotCancel() {
    struct Case {
        int page;
        int control;
        QString key;   // under Settings/
        QString value; // put in by OK
        QString other; // put in and cancelled
    };
    const Case cases[] = {
        {229, 1118, "Application/LogicalDrives", "0", "1"},
        {229, 1175, "Application/LogicalDrivesTags", "#DRIVELETTER#", "#DRIVETYPE#"},
        {229, 1119, "Application/PhysicalDrives", "0", "1"},
        {229, 1176, "Application/PhysicalDrivesTags", "#DRIVESIZE# #VENDORNAME#", "x"},
        {229, 1117, "Application/CheckUpdates", "0", "1"},
        {229, 1046, "Application/GridlinesList", "1", "0"},
        {229, 1056, "Application/PlaySound", "1", "0"},
        {229, 1035, "Application/AlphaBlending", "1", "0"},
        {229, 1112, "Application/TooltipDelay", "1250", "40"},
        {231, 1113, "Compression/CompressionMethod", "1", "0"}, // 1: bzip2 chosen, stored as 0 below
        {232, 1049, "Confirmation/ConfirmWrite", "0", "1"},
        {232, 1126, "Confirmation/WarnDriveType", "0", "1"},
        {232, 1221, "Confirmation/WarnSectors", "1", "0"},
        {234, 1218, "Disk Access/IgnoreUnusedSpaceReadDisk", "1", "0"},
        {234, 1129, "Disk Access/ReadBadSectors", "0", "1"},
        {234, 1136, "Disk Access/RetryCount", "7", "2"},
        {234, 1134, "Disk Access/IgnoreUnusedSpaceWriteDisk", "1", "0"},
        {234, 1131, "Disk Access/ProtectCDrive", "0", "1"},
        {235, 1053, "Floppy Disk/FloppyScanMedia", "1", "0"},
        {235, 1051, "Floppy Disk/FloppyVerifyWrite", "1", "0"},
        {235, 1052, "Floppy Disk/FloppyFormatDisk", "1", "0"},
        {235, 1054, "Floppy Disk/FloppyRecreateBad", "1", "0"},
    };
    auto window = NewWindow();
    for (const Case& c : cases) {
        const QString what = QStringLiteral("control %1").arg(c.control);
        // The radio button picks bzip2, which is stored as method 0.
        const QString stored = c.control == 1113 ? QStringLiteral("0") : c.value;
        {
            // Scoped so that the answerer, and with it the one-shot flag of OnSettings, is gone
            // before the Cancel round installs its own.
            BoxAnswerer boxes;
            boxes.dialogs = OnSettings([&](CSettingsDlg& dialog) {
                dialog.SelectPage(Page(dialog, c.page));
                SetValue(*Control<QWidget>(Page(dialog, c.page), c.control), c.value);
                QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
            });
            Trigger(*window, 32775);
            // A valid value is taken without any message box.
            QVERIFY2(boxes.Texts().isEmpty(), qPrintable(what));
        }
        QVERIFY2(Stored("Settings/" + c.key).toString() == stored, qPrintable(what));
        QString shown;
        {
            BoxAnswerer boxes;
            boxes.dialogs = OnSettings([&](CSettingsDlg& dialog) {
                QWidget& control = *Control<QWidget>(Page(dialog, c.page), c.control);
                shown = ValueOf(control);
                SetValue(control, c.other);
                QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
            });
            Trigger(*window, 32775);
        }
        QVERIFY2(shown == c.value, qPrintable(what));
        QVERIFY2(Stored("Settings/" + c.key).toString() == stored, qPrintable(what));
    }
    // The page without settings of its own keeps its value through OK.
    QCOMPARE(Stored("Settings/File Association/ContextMenus").toString(), QStringLiteral("1"));
    // OK also updates the caller's CSettings, not only the store. The cases left 1250 for the
    // tooltip delay, 7 retries and method 0 for the bzip2 radio button.
    QCOMPARE(m_settings.TooltipDelay, 1250u);
    QCOMPARE(m_settings.RetryCount, 7u);
    QCOMPARE(m_settings.CompressionMethod, 0u);
}

// The tree must have two top-level items, both expanded, each with its children indented in
// `shape`. The first page is current on opening. Choosing the first child of the second item must
// show page 235 alone, with its banner title joined to its parent's by " - ".
void MenusTest::TheSettingsDialogShowsItsPagesInATree() {
    CSettingsDlg dialog(m_settings);
    dialog.show();
    auto* tree = Control<QTreeWidget>(dialog, 1057);
    QCOMPARE(tree->topLevelItemCount(), 2);
    QStringList shape;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        QVERIFY(top->isExpanded());
        shape << top->text(0);
        for (int j = 0; j < top->childCount(); ++j) {
            shape << "  " + top->child(j)->text(0);
        }
    }
    QCOMPARE(shape, (QStringList{"Application", "  File Association", "  Compression", "  Confirmation",
                                 "Disk Access", "  Floppy Disk"}));
    QCOMPARE(dialog.CurrentPage(), &Page(dialog, 229));
    QCOMPARE(dialog.findChild<QLabel*>("BannerTitle")->text(), QStringLiteral("Application"));
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    QCOMPARE(dialog.CurrentPage(), &Page(dialog, 235));
    QVERIFY(Page(dialog, 235).isVisible());
    QVERIFY(!Page(dialog, 229).isVisible());
    QCOMPARE(dialog.findChild<QLabel*>("BannerTitle")->text(), QStringLiteral("Disk Access - Floppy Disk"));
    QCOMPARE(dialog.findChild<QLabel*>("BannerDescription")->text(),
             QStringLiteral("Special disk access settings for floppy drives"));
}

// Retry counts are clamped into 1..10: 0 becomes 1, 25 becomes 10, and 4294967295 (the largest
// 32-bit value) also becomes 10. In none of these cases does accept raise a box or keep the dialog
// open. Result() gives the settings that accept took.
void MenusTest::TheRetryCountIsCorrectedAndANonNumberKeepsTheDialogOpen() {
    struct Case {
        QString typed;
        std::uint32_t stored;
    };
    for (const Case& c :
         {Case{"0", 1}, Case{"1", 1}, Case{"10", 10}, Case{"25", 10}, Case{"4294967295", 10}}) {
        CSettingsDlg dialog(m_settings);
        dialog.show();
        Control<QLineEdit>(Page(dialog, 234), 1136)->setText(c.typed);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Result().RetryCount, c.stored);
    }

    // A tooltip delay that is no number (empty, or past 32 bits) is refused on
    // its page, whichever page is shown, and nothing is taken.
    for (const QString& typed : {QString(), QStringLiteral("99999999999")}) {
        // Confirm Write is changed on another page first. The later checks then show that a
        // refused accept takes nothing from any page, not only from the page with the bad field.
        CSettingsDlg dialog(m_settings);
        dialog.show();
        Control<QCheckBox>(Page(dialog, 232), 1049)->setChecked(false);
        Control<QLineEdit>(Page(dialog, 229), 1112)->setText(typed);
        dialog.SelectPage(Page(dialog, 235));
        BoxAnswerer boxes;
        dialog.accept();
        // QTRY_COMPARE lets the box arrive after accept returns, if it is shown through the event
        // loop.
        QTRY_COMPARE(boxes.Texts().size(), 1);
        QVERIFY(boxes.Texts()[0].startsWith(QStringLiteral("Please enter a whole number")));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.CurrentPage(), &Page(dialog, 229));
        // 1 and 500 are what m_settings held on entry, since init set it to a default CSettings
        // and changed only the sound.
        QCOMPARE(dialog.Result().ConfirmWrite, 1u);
        QCOMPARE(dialog.Result().TooltipDelay, 500u);
    }
    // The field takes digits only.
    CSettingsDlg dialog(m_settings);
    auto* delay = Control<QLineEdit>(Page(dialog, 229), 1112);
    delay->clear();
    QTest::keyClicks(delay, QStringLiteral("1a-2 3"));
    QCOMPARE(delay->text(), QStringLiteral("123"));
}

// Each switch is set on, off, on. After every change each of its dependents must be enabled
// exactly when the switch is on. All switches start on, so the first setChecked(true) changes
// nothing, and that step checks the state the dialog opened with.
void MenusTest::DependentControlsFollowTheirSwitch() {
    struct Case {
        int page;
        int switchControl;
        std::vector<int> dependents;
    };
    const Case cases[] = {
        {229, 1118, {1175, 1177}},
        {229, 1119, {1176, 1178}},
        {234, 1129, {1136}},
        {235, 1052, {1054}},
    };
    m_settings.FloppyFormatDisk = 1; // the floppy switch starts ticked, the others too by default
    CSettingsDlg dialog(m_settings);
    dialog.show();
    for (const Case& c : cases) {
        CSettingsPage& page = Page(dialog, c.page);
        auto* box = Control<QCheckBox>(page, c.switchControl);
        for (const bool on : {true, false, true}) {
            box->setChecked(on);
            for (int dependent : c.dependents) {
                QVERIFY2(Control<QWidget>(page, dependent)->isEnabled() == on,
                         qPrintable(QStringLiteral("%1 after %2").arg(dependent).arg(c.switchControl)));
            }
        }
    }
    // The recreate switch starts disabled when the format switch starts off.
    m_settings.FloppyFormatDisk = 0;
    // The state is set when the page is built, so the dialog need not be shown for the check.
    CSettingsDlg fresh(m_settings);
    QVERIFY(!Control<QCheckBox>(Page(fresh, 235), 1054)->isEnabled());
}

// Each case opens a new dialog and puts "mine" into the tags field. It then presses the reset
// button with Return while the button has focus. No keeps "mine", Yes puts back the default tags
// shown in the case, and in every case the dialog stays open afterwards.
void MenusTest::ResettingTheTagsAsksFirst() {
    struct Case {
        int button;
        int field;
        QMessageBox::StandardButton answer;
        QString question;
        QString after;
    };
    const Case cases[] = {
        {1177, 1175, QMessageBox::No, "Reset logical drives tags to default values?", "mine"},
        {1177, 1175, QMessageBox::Yes, "Reset logical drives tags to default values?",
         "#DRIVETYPE# [#DRIVELETTER#]"},
        {1178, 1176, QMessageBox::Yes, "Reset physical drives tags to default values?",
         "#DRIVETYPE# [#DRIVELETTERS#] [#DRIVESIZE#]"},
    };
    for (const Case& c : cases) {
        CSettingsDlg dialog(m_settings);
        dialog.show();
        CSettingsPage& page = Page(dialog, 229);
        Control<QLineEdit>(page, c.field)->setText(QStringLiteral("mine"));
        BoxAnswerer boxes{c.answer};
        // Enter on the button presses it, and does not end the dialog.
        Control<QPushButton>(page, c.button)->setFocus();
        QTest::keyClick(Control<QPushButton>(page, c.button), Qt::Key_Return);
        QCOMPARE(boxes.Texts(), QStringList{c.question});
        QCOMPARE(Control<QLineEdit>(page, c.field)->text(), c.after);
        QVERIFY(dialog.isVisible());
    }
}

// For each compression radio button, the settings are accepted with it chosen, then the disk is
// read into a file named in combo box 1225. The read must finish once, with argument 1, and the
// image must record the chosen algorithm. The answerer around the click takes any box the read
// shows.
void MenusTest::TheNextReadUsesTheChangedCompression() {
    auto window = NewWindow();
    for (const auto& [radio, algorithm] : {std::pair{1113, "bzip2"}, std::pair{1114, "RLE"}}) {
        {
            BoxAnswerer boxes;
            // The binding is copied into the capture, because a structured binding cannot be
            // captured by name before C++20.
            boxes.dialogs = OnSettings([radio = radio](CSettingsDlg& dialog) {
                Control<QRadioButton>(Page(dialog, 231), radio)->setChecked(true);
                dialog.accept();
            });
            Trigger(*window, 32775);
        }
        const std::string image = m_dir->File(std::string("read-") + algorithm + ".ifc");
        Control<CMyComboBox>(*window, 1225)->setEditText(QString::fromStdString(image));
        QSignalSpy finished(window.get(), &CDravelonDlg::OperationFinished);
        {
            BoxAnswerer boxes;
            QTest::mouseClick(Control<CMyButton>(*window, 1016), Qt::LeftButton);
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.takeFirst().at(0).toInt(), 1);
        QVERIFY2(Contains(ReadWholeFile(image),
                          std::string("<COMPRESSIONALGORITHM>") + algorithm + "</COMPRESSIONALGORITHM>"),
                 algorithm);
    }
}

// The convert command first opens `source`, then asks for a destination twice. The first save
// names the source itself and is refused with a message; the second names copy.ifc. Filter 1 is
// chosen for both. The refusal must be the last box shown, and the copy must carry the source's
// description.
void MenusTest::ConvertCheckAndDescribeWorkOnTheChosenFiles() {
    const std::string source = MakeImage("source.ifu", "first words");
    auto window = NewWindow();

    // Convert: the source, then the destination (the source itself is refused and asked again).
    const std::string destination = m_dir->File("copy.ifc");
    {
        // The file dialog itself may ask before it lets an existing file be chosen.
        BoxAnswerer boxes{QMessageBox::Yes};
        int saves = 0;
        boxes.dialogs = [&](QWidget& dialog) {
            if (OpenFile(source)(dialog)) {
                return true;
            }
            auto* save = qobject_cast<CSaveImageDialog*>(&dialog);
            if (save == nullptr) {
                return false;
            }
            save->selectNameFilter(CSaveImageDialog::Filters()[1]);
            save->selectFile(QString::fromStdString(saves++ == 0 ? source : destination));
            static_cast<QDialog*>(save)->accept();
            return true;
        };
        Trigger(*window, 32779);
        QCOMPARE(saves, 2);
        QVERIFY(!boxes.Texts().isEmpty());
        QCOMPARE(boxes.Texts().back(),
                 QStringLiteral("The out file name cannot be the same as the in file name."));
    }
    QVERIFY(Contains(ReadWholeFile(destination), "<DESCRIPTION>first words</DESCRIPTION>"));

    // Check: the copy is verified; a copy with one byte of its data changed is corrupt.
    const std::string broken = m_dir->File("broken.ifu");
    std::vector<std::uint8_t> bytes = ReadWholeFile(source);
    // Offset 1000 lies inside the first 1024 * 512 bytes, the data region that the last check of
    // this slot finds at the start of the file, so flipping its lowest bit alters the data and
    // nothing else.
    bytes[1000] ^= 0x01;
    WriteWholeFile(broken, bytes);
    for (const auto& [file, verdict] : {std::pair{destination, "File content has been verified and is OK."},
                                        std::pair{broken, "File content is corrupt."}}) {
        BoxAnswerer boxes;
        boxes.dialogs = OpenFile(file);
        Trigger(*window, 32778);
        QCOMPARE(boxes.Texts(), QStringList{verdict});
    }

    // Change Description: Cancel leaves the file as it was; OK stores the new text, also an empty one.
    const std::vector<std::uint8_t> before = ReadWholeFile(source);
    // Three rounds on the same file. Cancel with "never stored" must leave every byte as it was,
    // then OK stores "other words", then OK stores the empty text. The final check looks only for
    // the empty description, in either XML form.
    for (const auto& [text, accept] :
         {std::pair{"never stored", false}, std::pair{"other words", true}, std::pair{"", true}}) {
        BoxAnswerer boxes;
        QString shownPath;
        // Copies of the bindings, as above. shownPath records label 1098, which must name the file
        // that was opened.
        boxes.dialogs = [&, text = text, accept = accept](QWidget& dialog) {
            if (OpenFile(source)(dialog)) {
                return true;
            }
            auto* describe = qobject_cast<CChangeDescriptionDlg*>(&dialog);
            if (describe == nullptr) {
                return false;
            }
            shownPath = Control<QLabel>(*describe, 1098)->text();
            Control<QPlainTextEdit>(*describe, 1096)->setPlainText(QString::fromUtf8(text));
            accept ? describe->accept() : describe->reject();
            return true;
        };
        Trigger(*window, 32780);
        QCOMPARE(boxes.Texts(), QStringList());
        QCOMPARE(shownPath, QString::fromStdString(source));
        if (!accept) {
            QVERIFY(ReadWholeFile(source) == before);
        }
    }
    const std::vector<std::uint8_t> after = ReadWholeFile(source);
    // Either form counts, because an empty element may be written as a start and end tag or as one
    // self-closing tag.
    QVERIFY(Contains(after, "<DESCRIPTION></DESCRIPTION>") || Contains(after, "<DESCRIPTION/>"));
    // The data region is untouched.
    QVERIFY(std::equal(before.begin(), before.begin() + 1024 * 512, after.begin()));
}

void MenusTest::ChangeDescriptionLeavesAReadOnlyFileAlone() {
    const std::string image = MakeImage("locked.ifu", "kept");
    // The file is made read-only. Root ignores permission bits, so the refusal is only checked for
    // other users, and for root the final check also accepts a changed file.
    QCOMPARE(::chmod(image.c_str(), 0444), 0);
    const std::vector<std::uint8_t> before = ReadWholeFile(image);
    auto window = NewWindow();
    BoxAnswerer boxes;
    bool asked = false;
    boxes.dialogs = [&](QWidget& dialog) {
        if (OpenFile(image)(dialog)) {
            return true;
        }
        if (auto* describe = qobject_cast<CChangeDescriptionDlg*>(&dialog)) {
            asked = true;
            describe->accept();
            return true;
        }
        return false;
    };
    Trigger(*window, 32780);
    if (::geteuid() != 0) {
        // Root may write any file; everyone else is told why not.
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY(!asked);
    }
    QVERIFY(ReadWholeFile(image) == before || ::geteuid() == 0);
}

void MenusTest::EraseThroughTheDialogZeroesTheDriveAndRefusesTheSystemDisk() {
    // sdy has no partition and is listed among the paths of the running system, so erasing it must
    // be refused.
    AddDisk("sdy", 2048, false);
    m_system->systemPaths.insert("/dev/sdy");
    auto window = NewWindow();
    struct Case {
        QString drive;
        bool secure;
        QMessageBox::StandardButton answer;
        QStringList messages; // the start of each message, in order
        bool erased;
    };
    const QString question = QStringLiteral("This will overwrite the content of ");
    // No shows the question and leaves the dialog open with the disk unchanged. Yes, with one pass
    // or with the secure erase, zeroes every byte. sdy gets the question and then the refusal,
    // with nothing written.
    const Case cases[] = {
        {"/dev/sdx", false, QMessageBox::No, {question + "/dev/sdx [sdx1] [2.00 MB]"}, false},
        {"/dev/sdx", false, QMessageBox::Yes, {question + "/dev/sdx [sdx1] [2.00 MB]"}, true},
        {"/dev/sdx", true, QMessageBox::Yes, {question + "/dev/sdx [sdx1] [2.00 MB]"}, true},
        // The running system's disk is refused when it is opened, before anything is written.
        {"/dev/sdy", true, QMessageBox::Yes, {question + "/dev/sdy", "For security reasons /dev/sdy"}, false},
    };
    for (const Case& c : cases) {
        const std::string file = m_system->Get(c.drive.toStdString()).file;
        // The disk is refilled with the pattern before every case, so a disk of all zeros can only
        // come from that case's erase. sdx has 4096 sectors and sdy 2048.
        DiskImage fill(c.drive == "/dev/sdx" ? kDiskSectors : 2048);
        fill.Pattern(0, fill.Bytes().size() / 512);
        fill.Save(file);
        BoxAnswerer boxes{c.answer};
        bool stayedOpen = false;
        boxes.dialogs = [&](QWidget& dialog) {
            auto* erase = qobject_cast<CDiskEraseSurfaceDlg*>(&dialog);
            if (erase == nullptr) {
                return false;
            }
            // Seen again between the questions of its press: the press decides.
            if (erase->property("tried").toBool()) {
                return true;
            }
            // The flag marks the dialog as set up. The answerer meets it again while its press's
            // questions are up, and it must not choose again.
            erase->setProperty("tried", true);
            CMyComboBoxEx& list = *erase->Drives();
            for (int i = 0; i < list.count(); ++i) {
                // Matching the drive path followed by a space, as in "/dev/sdx [sdx1] [2.00 MB]",
                // keeps one device path from matching a longer one that starts with it.
                if (list.itemText(i).startsWith(c.drive + " ")) {
                    list.setCurrentIndex(i);
                }
            }
            erase->Secure()->setChecked(c.secure);
            // Pressed once this answerer's turn is over, so that it answers the
            // questions that follow. The press runs the erase to its end; a
            // dialog still shown after it waits for another choice.
            QTimer::singleShot(0, erase, [erase, &stayedOpen] {
                QTest::mouseClick(Control<QPushButton>(*erase, 1), Qt::LeftButton);
                stayedOpen = erase->isVisible();
                if (stayedOpen) {
                    erase->reject();
                }
            });
            return true;
        };
        Trigger(*window, 32781);
        const QString what = c.drive + (c.secure ? " secure" : "") + ": " + boxes.Texts().join("|");
        const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
        // std::all_of is true on an empty file too, but the file was just refilled with the
        // pattern.
        const bool zero = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
        QVERIFY2(zero == c.erased, qPrintable(what));
        QVERIFY2(boxes.Texts().size() == c.messages.size(), qPrintable(what));
        for (int i = 0; i < c.messages.size(); ++i) {
            QVERIFY2(boxes.Texts()[i].startsWith(c.messages[i]), qPrintable(what));
        }
        // Answered No, the dialog stays for another choice.
        QCOMPARE(stayedOpen, c.answer == QMessageBox::No);
    }
}

// Row 0 of the list is the disk and row 1 its partition, and each opens its own information
// dialog. `look` records the dialog's object name and every listed label it has. FindControl gives
// null for labels that a dialog lacks, so one list serves both dialogs. It also records how many
// partitions the chooser offers.
void MenusTest::TheDiskInformationDialogsShowTheDrive() {
    auto window = NewWindow();
    auto* list = Control<CMyComboBoxEx>(*window, 1072);
    struct Seen {
        QString dialog;
        QStringList values;
    } seen;
    auto look = [&](QWidget& dialog) {
        seen.dialog = dialog.objectName();
        seen.values.clear();
        for (int number :
             {1198, 1199, 1201, 1203, 1220, 1207, 1208, 1209, 1210, 1211, 1206, 1214, 1215, 1217, 1213}) {
            if (auto* label = FindControl<QLabel>(dialog, number)) {
                seen.values << QStringLiteral("%1=%2").arg(number).arg(label->text());
            }
        }
        if (auto* chooser = FindControl<CMyComboBoxEx>(dialog, 1196)) {
            seen.values << QStringLiteral("partitions=%1").arg(chooser->count());
        }
        static_cast<QDialog&>(dialog).accept();
        return true;
    };
    for (int row : {0, 1}) {
        list->setCurrentIndex(row);
        BoxAnswerer boxes;
        boxes.dialogs = look;
        QTest::mouseClick(Control<CMyButton>(*window, 1191), Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList());
        if (row == 0) {
            QCOMPARE(seen.dialog, ControlName(267));
            // Worked values from AddDisk: 4096 sectors, a partition start of 63 * 512 = 32256
            // bytes, a size of 1985 * 512 bytes, type 0x0C, and bootable.
            QVERIFY2(seen.values.contains("1198=/dev/sdx [sdx1] [2.00 MB]"),
                     qPrintable(seen.values.join("|")));
            QVERIFY(seen.values.contains("1199=Physical Drive"));
            QVERIFY(seen.values.contains("1220=4 096"));
            QVERIFY(seen.values.contains("partitions=1"));
            QVERIFY(seen.values.contains("1208=32 256 bytes"));
            QVERIFY(seen.values.contains("1209=" +
                                         QString::fromStdString(CValueFormatter::ByteCount(1985 * 512))));
            QVERIFY2(seen.values.contains(QStringLiteral("1210=") + TypeName(0x0C)),
                     qPrintable(seen.values.join("|")));
            QVERIFY(seen.values.contains("1211=Yes"));
            QVERIFY(seen.values.contains("1203=-"));
        } else {
            QCOMPARE(seen.dialog, ControlName(268));
            // The partition row shows its own sector count, 1985, and "-" for labels 1214 and
            // 1215.
            QVERIFY2(seen.values.contains("1214=-"), qPrintable(seen.values.join("|")));
            QVERIFY(seen.values.contains("1215=-"));
            QVERIFY(seen.values.contains("1220=1 985"));
        }
    }
}

void MenusTest::TheBadSectorListSortsAndSavesWhatItShows() {
    // Sectors 40, 1 and 7 with 512-byte sectors. The dialog lists them in ascending order, so row
    // 0 is 1 and row 2 is 40.
    const BadSectorList list({40, 1, 7}, 512, 100);
    CBadSectorsDlg dialog(list);
    dialog.show();
    QCOMPARE(dialog.SummaryText(), QString::fromStdString(list.Summary()));
    CMyListCtrl& rows = *dialog.List();
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(rows.item(0, 0)->text(), QStringLiteral("1"));
    // Sector 1 lies at offset 0.
    QCOMPARE(rows.item(0, 1)->text(), QString::fromStdString(list.OffsetText(1)));
    QVERIFY(rows.item(0, 1)->text().endsWith(QStringLiteral("(0 bytes)")));
    QCOMPARE(rows.item(2, 0)->text(), QStringLiteral("40"));

    // Sorted by offset, descending: saved in that order.
    rows.SortBy(1, Qt::DescendingOrder);
    const QString path = QString::fromStdString(m_dir->File("bad.txt"));
    QVERIFY(dialog.SaveTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Sector\tOffset"));
    QVERIFY(lines[1].startsWith(QStringLiteral("40\t")));
    QVERIFY(lines[3].startsWith(QStringLiteral("1\t")));

    // An existing file is replaced only after Yes; a read-only one not at all.
    {
        // No to the replace question makes SaveTo return false, and the file keeps what was saved
        // before.
        BoxAnswerer boxes{QMessageBox::No};
        rows.SortBy(0, Qt::AscendingOrder);
        QVERIFY(!dialog.SaveTo(path));
        QCOMPARE(boxes.Texts(), QStringList{path + " already exists.\nDo you want to replace it?"});
        QVERIFY(QFile(path).size() > 0);
    }
    // Root may write a read-only file, so this refusal is only checked for other users.
    if (::geteuid() != 0) {
        QCOMPARE(::chmod(path.toUtf8().constData(), 0444), 0);
        BoxAnswerer boxes;
        QVERIFY(!dialog.SaveTo(path));
        QCOMPARE(boxes.Texts(), QStringList{path + " is read only."});
    }
    BoxAnswerer boxes;
    // The folder "missing" is never made, so the write must fail with its own message.
    const QString nowhere = QString::fromStdString(m_dir->File("missing/bad.txt"));
    QVERIFY(!dialog.SaveTo(nowhere));
    QCOMPARE(boxes.Texts(), QStringList{"Failed to write to " + nowhere + "."});
}

void MenusTest::TheAboutBoxAndTheCommandLineHelp() {
    CAboutDlg about;
    QVERIFY(Control<QLabel>(about, 1100)->text() == QStringLiteral("Dravelon 1.3.1"));
    CHyperLink& link = *Control<CHyperLink>(about, 1180);
    QCOMPARE(link.text(), QStringLiteral("Company Website"));
    // The link's opener is replaced, so Open only records the URL, and Open returns what the
    // opener returned.
    QUrl opened;
    link.SetOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    QVERIFY(link.Open());
    QCOMPARE(opened.scheme(), QStringLiteral("https"));

    CCLIHelpDlg help;
    // QStringList::contains compares whole strings, so each syntax line must be the full text of
    // one label.
    QStringList texts;
    for (const QLabel* label : help.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const char* syntax :
         {"/ftf /i <infile> /o <outfile> [/s <ssf-file>]", "/cfi /i <infile>", "/eds /o <outdrive>"}) {
        QVERIFY2(texts.contains(QString::fromUtf8(syntax)), syntax);
    }
    QVERIFY(texts.contains(QStringLiteral(
        "Application returns an exit code of 1 if it completed successfully and 0 otherwise.")));
}

DRAVELON_GUI_TEST_MAIN(MenusTest)
#include "menus_test.moc"
