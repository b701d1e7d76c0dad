// SPDX-License-Identifier: GPL-3.0-or-later
// The menu commands that touch a whole disk, on real loop devices: the erase
// dialog's one pass and four passes, each pass seen on the disk by cancelling
// in it (the fault disk holds every write back, so a pass lasts long enough to
// be caught under way), and the physical disk information of a disk with an
// extended partition set against what sfdisk reads from the same bytes.
#include "core/format/valueformatter.h"
#include "core/records/partitioninfo.h"
#include "core/settings/settings.h"
#include "dravelon/dialogs/diskerasesurfacedlg.h"
#include "dravelon/dialogs/diskinfophysicaldlg.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/progressdlg.h"
#include "dravelon/window/dravelondlg.h"
#include "faultdiskmount.h"
#include "guitesting.h"
#include "loopdevice.h"
#include "platform/linux/linuxdevicesystem.h"
#include "support/diskimage.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

namespace {

constexpr std::uint8_t kFill = 0xEE; // what a disk holds before it is erased

using Bytes = std::vector<std::uint8_t>;

void SaveFilled(const std::string& file, std::uint64_t sectors) {
    DiskImage disk(sectors);
    std::fill(disk.Bytes().begin(), disk.Bytes().end(), kFill);
    disk.Save(file);
}

bool AllAre(Bytes::const_iterator from, Bytes::const_iterator to, std::uint8_t value) {
    return std::all_of(from, to, [value](std::uint8_t b) { return b == value; });
}

} // namespace

class MenusSystemTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void EraseLeavesZerosAfterOneAndAfterFourPasses();
    void EachPassOfTheSecureEraseReachesTheDisk();
    void ThePhysicalDiskInformationShowsTheLayoutSfdiskReads();

private:
    // Erases `device` through the dialog of the Erase command, answering its
    // question with Yes. With `cancelInPass` (1 to 4), cancels once the
    // progress shows that pass under way. The texts of the message boxes seen.
    QStringList EraseThroughTheDialog(const std::string& device, bool secure, int cancelInPass = 0);

    std::unique_ptr<TempDir> m_dir;
    CSettings m_settings;
    platform::LinuxDeviceSystem m_devices;
};

void MenusSystemTest::init() {
    if (const std::string why = LoopDevicesUnavailable(); !why.empty()) {
        QSKIP(why.c_str());
    }
    ClearSettingsStore();
    m_dir = std::make_unique<TempDir>();
    m_settings = CSettings();
    m_settings.PlaySound = 0;
}

void MenusSystemTest::cleanup() {
    m_dir.reset();
}

QStringList MenusSystemTest::EraseThroughTheDialog(const std::string& device, bool secure, int cancelInPass) {
    CDravelonDlg window(m_settings, m_devices, nullptr, nullptr);
    window.show();
    // Yes to the question before the erase, and Yes to the one before a cancel.
    BoxAnswerer boxes{QMessageBox::Yes, QMessageBox::Yes};
    bool chosen = false;
    boxes.dialogs = [&](QWidget& dialog) {
        auto* erase = qobject_cast<CDiskEraseSurfaceDlg*>(&dialog);
        if (erase == nullptr || erase->property("pressed").toBool()) {
            return erase != nullptr;
        }
        erase->setProperty("pressed", true);
        chosen = ChooseDrive(*erase->Drives(), device);
        erase->Secure()->setChecked(secure);
        QTimer::singleShot(0, erase, [erase, chosen] {
            if (!chosen) {
                erase->reject();
                return;
            }
            QTest::mouseClick(Control<QPushButton>(*erase, 1), Qt::LeftButton);
            if (erase->isVisible()) {
                erase->reject();
            }
        });
        return true;
    };
    bool cancelled = false;
    QTimer watch;
    const std::string pass = "(pass " + std::to_string(cancelInPass) + " of 4)";
    if (cancelInPass > 0) {
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<CProgressDlg*>(QApplication::activeModalWidget());
            // Under way: the pass is named and some of its blocks are written.
            if (progress == nullptr || !progress->isVisible() ||
                progress->Display().status.find(pass) == std::string::npos ||
                progress->Display().percent < 5 || progress->Display().percent >= 50) {
                return;
            }
            watch.stop();
            cancelled = true;
            QTest::mouseClick(FindControl<QPushButton>(*progress, 2), Qt::LeftButton);
        });
        watch.start();
    }
    auto* action = window.findChild<QAction*>(ControlName(32781));
    if (action == nullptr) {
        qFatal("the Erase command is missing");
    }
    action->trigger();
    if (!chosen) {
        qWarning("%s is not in the erase dialog's list", device.c_str());
    }
    if (cancelInPass > 0 && !cancelled) {
        qWarning("pass %d was never seen under way", cancelInPass);
    }
    return chosen && (cancelInPass == 0 || cancelled) ? boxes.Texts() : QStringList{};
}

void MenusSystemTest::EraseLeavesZerosAfterOneAndAfterFourPasses() {
    constexpr std::uint64_t kSectors = 8192; // 4 MiB
    for (const bool secure : {false, true}) {
        const std::string file = m_dir->File(secure ? "secure.disk" : "once.disk");
        SaveFilled(file, kSectors);
        {
            LoopDevice disk(file);
            QVERIFY2(!disk.Path().empty(), disk.Problem().c_str());
            const QStringList texts = EraseThroughTheDialog(disk.Path(), secure);
            QVERIFY2(!texts.isEmpty() &&
                         texts[0].startsWith(QStringLiteral("This will overwrite the content of ") +
                                             QString::fromStdString(disk.Path())),
                     qPrintable(texts.join("|")));
        }
        const Bytes after = ReadWholeFile(file);
        QCOMPARE(after.size(), std::size_t{kSectors * 512});
        QVERIFY2(AllAre(after.begin(), after.end(), 0), secure ? "four passes" : "one pass");
    }
}

// Pass 1 writes zeros, pass 2 ones (0xFF), pass 3 random bytes, pass 4 zeros
// again. Cancelled in pass 2, the disk holds ones up to where it stopped and
// the zeros of pass 1 after; cancelled in pass 3, random bytes and then ones.
void MenusSystemTest::EachPassOfTheSecureEraseReachesTheDisk() {
    if (const std::string why = FaultDisksUnavailable(); !why.empty()) {
        QSKIP(why.c_str());
    }
    // 8 MiB: blocks of 8 KiB, which go past the page cache, so that the
    // fault disk holds back each one as it is written.
    constexpr std::uint64_t kSectors = 16384;
    struct Case {
        int pass;
        std::uint8_t after; // what the previous pass left beyond the stop
    };
    for (const Case& c : {Case{2, 0x00}, Case{3, 0xFF}}) {
        const QString what = QStringLiteral("cancelled in pass %1").arg(c.pass);
        const std::string file = m_dir->File("pass.disk");
        SaveFilled(file, kSectors);
        {
            FaultDiskMount disk(file);
            QVERIFY2(disk.Problem().empty(), disk.Problem().c_str());
            QVERIFY(disk.SetFaults("write-delay 2\n"));
            const QStringList texts = EraseThroughTheDialog(disk.Device(), true, c.pass);
            QVERIFY2(texts.size() >= 2, qPrintable(what + ": " + texts.join("|")));
        }
        const Bytes after = ReadWholeFile(file);
        QCOMPARE(after.size(), std::size_t{kSectors * 512});
        // Where this pass stopped: the start of the run of the previous pass's
        // byte that reaches the end.
        const auto tail =
            std::find_if(after.rbegin(), after.rend(), [&](std::uint8_t b) { return b != c.after; });
        const std::size_t reached = static_cast<std::size_t>(after.rend() - tail);
        QVERIFY2(reached > 0, qPrintable(what + ": nothing of the pass reached the disk"));
        QVERIFY2(reached < after.size(), qPrintable(what + ": the pass was not stopped"));
        const Bytes written(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(reached));
        if (c.pass == 2) {
            QVERIFY2(AllAre(written.begin(), written.end(), 0xFF), qPrintable(what));
        } else {
            const std::set<std::uint8_t> values(
                written.begin(), written.begin() + std::min<std::size_t>(written.size(), 4096));
            QVERIFY2(values.size() > 200, qPrintable(what + ": the bytes written do not look random"));
        }
    }
}

void MenusSystemTest::ThePhysicalDiskInformationShowsTheLayoutSfdiskReads() {
    const std::string file = m_dir->File("layout.disk");
    SaveFilled(file, 131072); // 64 MiB
    // A bootable FAT32 partition, and an extended one with a Linux partition in it.
    std::string output;
    QCOMPARE(RunCommand("printf 'label: dos\\nstart=2048, size=40960, type=c, bootable\\n"
                        "start=43008, size=80000, type=5\\nstart=45056, size=30000, type=83\\n' | "
                        "sfdisk --no-reread --no-tell-kernel -q '" +
                            file + "' 2>&1",
                        &output),
             0);
    QCOMPARE(RunCommand("sfdisk -d '" + file + "'", &output), 0);
    // "<file>5 : start=       45056, size=       30000, type=83"
    std::set<QString> expected;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(" : start=");
        if (colon == std::string::npos) {
            continue;
        }
        unsigned long long start = 0;
        unsigned long long size = 0;
        unsigned type = 0;
        QVERIFY2(std::sscanf(line.c_str() + colon, " : start= %llu, size= %llu, type=%x", &start, &size,
                             &type) == 3,
                 line.c_str());
        // The extended partition is a container, not a partition of its own:
        // the dialog lists what it holds.
        if (type == 0x05 || type == 0x0F) {
            continue;
        }
        const bool bootable = line.find("bootable") != std::string::npos;
        expected.insert(QString::fromStdString(
            CValueFormatter::ByteCount(start * 512) + " | " + CValueFormatter::ByteCount(size * 512) + " | " +
            TypeName(static_cast<std::uint8_t>(type)) + " | " + CValueFormatter::YesNo(bootable ? 1 : 0)));
    }
    QCOMPARE(expected.size(), std::size_t{2});

    LoopDevice disk(file);
    QVERIFY2(!disk.Path().empty(), disk.Problem().c_str());
    CDravelonDlg window(m_settings, m_devices, nullptr, nullptr);
    window.show();
    QVERIFY2(ChooseDrive(*Control<CMyComboBoxEx>(window, 1072), disk.Path()), "the loop disk is listed");
    std::set<QString> shown;
    BoxAnswerer boxes;
    boxes.dialogs = [&](QWidget& dialog) {
        auto* info = qobject_cast<CDiskInfoPhysicalDlg*>(&dialog);
        if (info == nullptr) {
            return false;
        }
        for (int i = 0; i < info->PartitionChooser()->count(); ++i) {
            info->PartitionChooser()->setCurrentIndex(i);
            info->ShowPartition(i);
            QStringList row;
            for (int number : {1208, 1209, 1210, 1211}) {
                row << Control<QLabel>(*info, number)->text();
            }
            shown.insert(row.join(" | "));
        }
        info->accept();
        return true;
    };
    QTest::mouseClick(Control<CMyButton>(window, 1191), Qt::LeftButton);
    QCOMPARE(boxes.Texts(), QStringList());
    auto list = [](const std::set<QString>& rows) {
        return QStringList(rows.begin(), rows.end()).join("\n");
    };
    QVERIFY2(shown == expected, qPrintable("shown:\n" + list(shown) + "\nsfdisk:\n" + list(expected)));
}

DRAVELON_GUI_TEST_MAIN(MenusSystemTest)
#include "menus_system_test.moc"
