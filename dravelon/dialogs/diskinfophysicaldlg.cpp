// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/diskinfophysicaldlg.h"

#include "core/format/valueformatter.h"
#include "dravelon/dialogs/detailsgrid.h"
#include "dravelon/dialogs/diskinfoheader.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/programicons.h"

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

} // namespace

// The drive is copied into m_drive, so ShowPartition reads the partitions as they were when the
// dialog opened.
CDiskInfoPhysicalDlg::CDiskInfoPhysicalDlg(const CDiskDrive& drive, const QString& displayText,
                                           QWidget* parent)
    : CMyDialog(parent), m_drive(drive) {
    setObjectName(ControlName(267));
    setWindowTitle(QStringLiteral("Physical Disk Information"));
    const DriveInfo& facts = m_drive.Info();
    const CValueFormatter& format = facts.Formatter;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(DiskInfoHeader(*this, facts.DRIVETYPEICON, displayText));

    auto* group = new QGroupBox(QStringLiteral("Details"), this);
    CDetailsGrid grid(group);
    grid.AddRow(QStringLiteral("Drive Type"), 1199)->setText(OrDash(Text(facts.DRIVETYPE)));
    grid.AddRow(QStringLiteral("Interface Type"), 1201)
        ->setText(QStringLiteral("%1 (%2)").arg(Text(facts.INTERFACETYPE), Text(facts.MEDIATYPE)));
    grid.AddRow(QStringLiteral("Model Name"), 1202)
        ->setText(
            OrDash(QStringLiteral("%1 %2 %3")
                       .arg(Text(facts.VENDORNAME), Text(facts.PRODUCTNAME), Text(facts.PRODUCTREVISION))
                       .simplified()));
    grid.AddRow(QStringLiteral("Serial Number"), 1203)->setText(OrDash(Text(facts.SERIALNUMBER)));
    grid.AddRow(QStringLiteral("Sectors"), 1220)->setText(Text(CValueFormatter::Grouped(facts.SECTORSTOTAL)));
    // Both the used and the total size are multiplied in 64 bits before they are formatted.
    grid.AddRow(QStringLiteral("Size (Used/Total)"), 1207)
        ->setText(QStringLiteral("%1 / %2").arg(
            Text(format.Size(std::uint64_t{facts.BYTESPERSEC} * facts.SECTORSUSED)),
            Text(format.Size(std::uint64_t{facts.BYTESPERSEC} * facts.SECTORSTOTAL))));

    m_partitions = Numbered(new CMyComboBoxEx(group), 1196);
    // There is only one image, so every partition item uses image 0.
    m_partitions->SetImageList({ProgramIcons::Icon(ProgramIcons::kPartition)});
    auto* partitionLine = new QFrame(group);
    partitionLine->setFrameShape(QFrame::HLine);
    partitionLine->setFrameShadow(QFrame::Sunken);
    // A sunken line and then the partition chooser each span both columns, above the four
    // partition rows.
    grid.AddWide(partitionLine);
    grid.AddWide(m_partitions);
    // These four labels stay empty until ShowPartition fills them.
    m_offset = grid.AddRow(QStringLiteral("Offset"), 1208);
    m_length = grid.AddRow(QStringLiteral("Length"), 1209);
    m_fileSystem = grid.AddRow(QStringLiteral("File System"), 1210);
    m_active = grid.AddRow(QStringLiteral("Active"), 1211);
    group->setLayout(grid.Layout());
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    const PartitionList& partitions = m_drive.Partitions();
    // Items are named "Partition 1", "Partition 2" and so on. Each item's data is the partition's
    // zero-based position.
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        m_partitions->AddItem(QStringLiteral("Partition %1").arg(i + 1), 0, 0, static_cast<std::uint32_t>(i));
    }
    // With no partitions the chooser is disabled and the four partition labels stay empty.
    if (partitions.empty()) {
        m_partitions->setEnabled(false);
    } else {
        m_partitions->setCurrentIndex(0);
        ShowPartition(0);
    }
    // activated fires only when the user picks an item, not after setCurrentIndex. That is why
    // partition 0 is shown explicitly above.
    connect(m_partitions, &QComboBox::activated, this, &CDiskInfoPhysicalDlg::ShowPartition);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDiskInfoPhysicalDlg::ShowPartition(int index) {
    const PartitionList& partitions = m_drive.Partitions();
    // An index outside the partition count is ignored, which covers -1 from an empty selection.
    if (index < 0 || static_cast<std::size_t>(index) >= partitions.size()) {
        return;
    }
    // The item's stored position selects the partition, not the combo row itself.
    const CPartitionInfo& entry = partitions[m_partitions->Data(index)];
    m_offset->setText(QString::fromStdString(CValueFormatter::ByteCount(entry.StartingOffset)));
    m_length->setText(QString::fromStdString(CValueFormatter::ByteCount(entry.PartitionLength)));
    m_fileSystem->setText(QString::fromUtf8(TypeName(entry)));
    m_active->setText(QString::fromStdString(CValueFormatter::YesNo(entry.BootIndicator != 0 ? 1 : 0)));
}
