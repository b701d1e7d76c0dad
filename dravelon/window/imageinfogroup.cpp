// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/imageinfogroup.h"

#include "dravelon/ui/controlid.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/programicons.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Converts a std::string to a QString.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CImageInfoGroup::CImageInfoGroup(QWidget* parent)
    : QGroupBox(QStringLiteral("Image File Information"), parent) {
    setObjectName(ControlName(1149));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(fontMetrics().averageCharWidth() * 2);
    // The size line is the longest ("32.14 MB / 64.00 MB (bzip2 50.21 %)"): it has a row of its own.
    m_size = AddField(grid, 0, 0, 1144, QStringLiteral("Size:"), 1077);
    // The size value is placed again spanning columns 1 to 3, so the long size text has the whole
    // row.
    grid->addWidget(m_size.value, 0, 1, 1, 3);
    m_sectors = AddField(grid, 1, 0, 1146, QStringLiteral("Sectors:"), 1076);
    m_created = AddField(grid, 2, 0, 1147, QStringLiteral("Creation Time:"), 1078);
    m_checksum = AddField(grid, 3, 0, 1148, QStringLiteral("Checksum:"), 1080);
    m_fileSystem = AddField(grid, 4, 0, 1092, QStringLiteral("File System:"), 1085);
    m_active = AddField(grid, 5, 0, 1101, QStringLiteral("Active:"), 1099);

    // The second label/value pair of columns starts at row 1, because the size line takes all of
    // row 0.
    m_type = AddField(grid, 1, 2, 1140, QStringLiteral("Type:"), 1097);
    m_volumeName = AddField(grid, 2, 2, 1093, QStringLiteral("Volume Name:"), 1088);
    m_volumeSerial = AddField(grid, 3, 2, 1094, QStringLiteral("Volume Serial:"), 1090);
    m_freeSpace = AddField(grid, 4, 2, 1095, QStringLiteral("Free Disk Space:"), 1091);
    // A disk's image shows its partitions where a volume's shows the volume.
    m_partitions = Numbered(new CMyComboBoxEx(this), 1083);
    m_partitions->SetImageList({ProgramIcons::Icon(ProgramIcons::kPartition)});
    grid->addWidget(m_partitions, 2, 2, 1, 2);
    m_offset = AddField(grid, 3, 2, 1087, QStringLiteral("Offset:"), 1081);
    m_length = AddField(grid, 4, 2, 1089, QStringLiteral("Length:"), 1084);
    // Only the value columns 1 and 3 stretch, so the label columns keep their width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The group starts in the volume arrangement, with the partition controls hidden.
    SetPhysical(false);
}

CImageInfoGroup::Field CImageInfoGroup::AddField(QGridLayout* grid, int row, int column, int labelId,
                                                 const QString& text, int valueId) {
    // The values can be selected with the mouse for copying. Plain-text format keeps characters
    // such as '<' from being taken as rich text, and the minimum width of 18 average characters
    // keeps empty fields from collapsing.
    Field field{Numbered(new QLabel(text, this), labelId), Numbered(new QLabel(this), valueId)};
    field.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    field.value->setTextFormat(Qt::PlainText);
    field.value->setMinimumWidth(fontMetrics().averageCharWidth() * 18);
    grid->addWidget(field.label, row, column);
    grid->addWidget(field.value, row, column + 1);
    return field;
}

void CImageInfoGroup::SetPhysical(bool physical) {
    // The volume fields and the partition fields are shown in opposite states.
    for (const Field* field : {&m_volumeName, &m_volumeSerial, &m_freeSpace}) {
        field->label->setVisible(!physical);
        field->value->setVisible(!physical);
    }
    for (const Field* field : {&m_offset, &m_length}) {
        field->label->setVisible(physical);
        field->value->setVisible(physical);
    }
    m_partitions->setVisible(physical);
}

void CImageInfoGroup::Clear() {
    for (const Field* field :
         {&m_size, &m_sectors, &m_created, &m_checksum, &m_type, &m_volumeName, &m_volumeSerial, &m_freeSpace,
          &m_offset, &m_length, &m_fileSystem, &m_active}) {
        // Only the values are cleared. The Type label keeps its last text until Show sets it
        // again.
        field->value->clear();
    }
    m_partitions->clear();
}

void CImageInfoGroup::Show(const ImageInformation& information) {
    Clear();
    m_size.value->setText(Q(information.size));
    m_sectors.value->setText(Q(information.sectors));
    m_created.value->setText(Q(information.creationTime));
    m_checksum.value->setText(Q(information.checksum));
    // The label comes from the information with a colon added; for example, typeLabel "Type" gives
    // "Type:".
    m_type.label->setText(Q(information.typeLabel) + QLatin1Char(':'));
    m_type.value->setText(Q(information.type));
    m_fileSystem.value->setText(Q(information.fileSystem));
    m_active.value->setText(Q(information.active));
    m_volumeName.value->setText(Q(information.volumeName));
    m_volumeSerial.value->setText(Q(information.volumeSerial));
    m_freeSpace.value->setText(Q(information.freeSpace));
    for (std::size_t i = 0; i < information.partitions.size(); ++i) {
        m_partitions->AddItem(Q(information.partitions[i]), 0, 0, static_cast<std::uint32_t>(i));
    }
    if (!information.partitions.empty()) {
        // The first partition is selected when there is one, and an empty list is left with no
        // selection.
        m_partitions->setCurrentIndex(0);
    }
    SetPhysical(information.physical);
}

// This overwrites the File System and Active values that Show filled in for the whole image and
// leaves the other fields as they are.
void CImageInfoGroup::ShowPartition(const PartitionInformation& partition) {
    m_offset.value->setText(Q(partition.offset));
    m_length.value->setText(Q(partition.length));
    m_fileSystem.value->setText(Q(partition.fileSystem));
    m_active.value->setText(Q(partition.active));
}

void CImageInfoGroup::SetActive(bool active) {
    // findChildren searches recursively, so every nested label and the partition list change state
    // while the group box itself stays enabled.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setEnabled(active);
    }
}
