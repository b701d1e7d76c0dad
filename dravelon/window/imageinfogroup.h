// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/window/imageinformation.h"

#include <QGroupBox>

class CMyComboBoxEx;
class QGridLayout;
class QLabel;

// The main window's "Image File Information" group: the facts of the image
// file chosen in the Write panel. An image of a volume shows its volume name,
// serial and free space; an image of a whole disk shows a partition chooser
// and the chosen partition's offset and length instead.
class CImageInfoGroup final : public QGroupBox {
    Q_OBJECT

public:
    explicit CImageInfoGroup(QWidget* parent = nullptr);

    // Empties every value and the partition chooser.
    void Clear();
    void Show(const ImageInformation& information);
    void ShowPartition(const PartitionInformation& partition);
    // Enables or disables every control of the group.
    void SetActive(bool active);

    CMyComboBoxEx* PartitionChooser() const { return m_partitions; }

private:
    // A label and its value, by their control numbers.
    struct Field {
        QLabel* label;
        QLabel* value;
    };
    Field AddField(QGridLayout* grid, int row, int column, int labelId, const QString& text, int valueId);
    void SetPhysical(bool physical);

    Field m_size, m_sectors, m_created, m_checksum;
    Field m_type, m_volumeName, m_volumeSerial, m_freeSpace, m_offset, m_length, m_fileSystem, m_active;
    CMyComboBoxEx* m_partitions;
};
