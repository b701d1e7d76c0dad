// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/diskinfologicaldlg.h"

#include "core/drive/diskdrive.h"
#include "core/format/valueformatter.h"
#include "dravelon/dialogs/detailsgrid.h"
#include "dravelon/dialogs/diskinfoheader.h"
#include "dravelon/ui/controlid.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Converts a standard string into the QString the labels need.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A size, or "-" when there is none.
QString SizeOrDash(const CValueFormatter& format, std::uint64_t bytes) {
    // Zero bytes is treated as unknown and shown as "-", not as a size of zero.
    return bytes == 0 ? QStringLiteral("-") : Text(format.Size(bytes));
}

} // namespace

// Every value is written once, here. The dialog does not read the drive again while it is open.
CDiskInfoLogicalDlg::CDiskInfoLogicalDlg(const CDiskDrive& drive, const QString& displayText, QWidget* parent)
    : CMyDialog(parent) {
    setObjectName(ControlName(268));
    setWindowTitle(QStringLiteral("Logical Disk Information"));
    const DriveInfo& facts = drive.Info();
    const CValueFormatter& format = facts.Formatter;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(DiskInfoHeader(*this, facts.DRIVETYPEICON, displayText));

    auto* group = new QGroupBox(QStringLiteral("Details"), this);
    CDetailsGrid grid(group);
    grid.AddRow(QStringLiteral("Drive Type"), 1199)->setText(OrDash(Text(facts.DRIVETYPE)));
    grid.AddRow(QStringLiteral("Sectors"), 1220)->setText(Text(CValueFormatter::Grouped(facts.SECTORSTOTAL)));
    grid.AddRow(QStringLiteral("Total Size"), 1206)
        ->setText(SizeOrDash(format, std::uint64_t{facts.BYTESPERSEC} * facts.SECTORSTOTAL));
    grid.AddRow(QStringLiteral("Volume Name"), 1214)->setText(OrDash(Text(facts.VOLUMENAME)));
    grid.AddRow(QStringLiteral("Volume Serial"), 1215)
        ->setText(facts.VOLUMESERIAL == 0 ? QStringLiteral("-")
                                          : Text(CValueFormatter::Hex(facts.VOLUMESERIAL)));
    grid.AddRow(QStringLiteral("Free Disk Space"), 1216)->setText(SizeOrDash(format, facts.FREEDISKSPACE));
    QLabel* fileSystem = grid.AddRow(QStringLiteral("File System"), 1217);
    QLabel* active = grid.AddRow(QStringLiteral("Active"), 1213);
    const PartitionList& partitions = drive.Partitions();
    // When the drive has partitions, the first one supplies the file system and the active flag,
    // instead of FILESYSTEMNAME. Without partitions, the volume's file-system name is used and
    // Active shows "-".
    if (!partitions.empty()) {
        fileSystem->setText(QString::fromUtf8(TypeName(partitions.front())));
        // Any nonzero BootIndicator counts as active.
        active->setText(Text(CValueFormatter::YesNo(partitions.front().BootIndicator != 0 ? 1 : 0)));
    } else {
        fileSystem->setText(OrDash(Text(facts.FILESYSTEMNAME)));
        active->setText(QStringLiteral("-"));
    }
    // The grid's layout is installed on the group here, which gives it its parent.
    group->setLayout(grid.Layout());
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
