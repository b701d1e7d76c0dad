// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootwizard/bootpartitiondlg.h"

#include "core/bootdisk/bootdiskwizard.h"
#include "dravelon/ui/controlid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// QSpinBox holds int, so MiB values above INT_MAX are clamped: 3000000000 becomes 2147483647,
// while 512 stays 512.
int SpinValue(std::uint64_t mib) {
    return static_cast<int>(std::min<std::uint64_t>(mib, INT_MAX));
}

// The file system list's entries, in their order.
constexpr FatKind kListed[] = {FatKind::Fat12, FatKind::Fat16, FatKind::Fat32};

// The position of `kind` in kListed, which is also its row in the file system list: Fat12 gives 0,
// Fat32 gives 2.
int ListIndex(FatKind kind) {
    return static_cast<int>(std::find(std::begin(kListed), std::end(kListed), kind) - std::begin(kListed));
}

// The reverse of ListIndex. An index outside 0..2, such as -1 from a list with nothing selected,
// gives Fat16.
FatKind ListedKind(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kListed)) ? kListed[index] : FatKind::Fat16;
}

} // namespace

// This page needs only the plain UserInterface; it never changes the question default.
CBootPartitionDlg::CBootPartitionDlg(BootDiskWizard& wizard, UserInterface& ui, QWidget* parent)
    : CBootWizardPage(wizard, ui, QStringLiteral("Step 2 of 3"),
                      QStringLiteral("Create the partition to make bootable."), parent) {
    setObjectName(ControlName(248));
    // Using the partition a disk has is not offered: the wizard always
    // creates its own.
    m_useFirst = Numbered(new QRadioButton(QStringLiteral("Use first partition"), this), 1159);
    m_create = Numbered(
        new QRadioButton(QStringLiteral("Create partition (destroys ALL data currently on the disk)"), this),
        1161);
    // Both radio buttons are made but hidden, and "Create partition" is checked, so the page
    // always stands for creating a new partition.
    m_create->setChecked(true);
    m_useFirst->hide();
    m_create->hide();

    auto* text =
        new QLabel(QStringLiteral("Create a partition that you want to make bootable. Please note that "
                                  "all other partitions on this disk drive will be deleted and ALL "
                                  "existing data will be destroyed."),
                   this);
    text->setWordWrap(true);

    m_size = Numbered(new QSpinBox(this), 1154);
    // Holding an arrow steps faster and faster, which helps over a large MB range.
    m_size->setAccelerated(true);
    auto* unit = Numbered(new QLabel(QStringLiteral("MB"), this), 1174);
    unit->setBuddy(m_size);
    m_fileSystem = Numbered(new QComboBox(this), 1155);
    m_fileSystem->addItems({QStringLiteral("FAT12"), QStringLiteral("FAT16"), QStringLiteral("FAT32")});
    m_minimum = Numbered(new QLabel(this), 1172);
    m_maximum = Numbered(new QLabel(this), 1173);

    // The limits stand under the inputs, across the page: they are set only
    // once a drive is chosen, and a long size must not be cut off then.
    const int limitWidth =
        fontMetrics().horizontalAdvance(QStringLiteral("Maximum partition size is 1023.99 MB."));
    m_minimum->setMinimumWidth(limitWidth);
    m_maximum->setMinimumWidth(limitWidth);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Size:"), this), 0, 0);
    grid->addWidget(m_size, 0, 1);
    grid->addWidget(unit, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("File system:"), this), 1, 0);
    grid->addWidget(m_fileSystem, 1, 1);
    grid->setRowMinimumHeight(2, fontMetrics().height() / 2);
    // The limit lines span all four columns. Column 3 takes the spare width (see
    // setColumnStretch), so the inputs stay at the left.
    grid->addWidget(m_minimum, 3, 0, 1, 4);
    grid->addWidget(m_maximum, 4, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    // Wide enough for six digits, plus twice the scroll bar extent to leave room for the arrow
    // buttons.
    m_size->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 2);

    Body()->addWidget(text);
    Body()->addSpacing(fontMetrics().height() / 2);
    Body()->addLayout(grid);
    Body()->addStretch(1);
}

void CBootPartitionDlg::Command(WizardCode code) {
    switch (code) {
    case WizardCode::Shown:
        // When the wizard returns no setup, the controls keep what they show, including any size
        // the user entered. Otherwise the limit texts, file system, range, step and size all come
        // from the wizard's setup.
        if (const std::optional<PartitionPageSetup> setup = m_wizard.PartitionPageShown()) {
            m_minimum->setText(QString::fromStdString(setup->minimumText));
            m_maximum->setText(QString::fromStdString(setup->maximumText));
            m_fileSystem->setCurrentIndex(ListIndex(setup->fat));
            // The range is set before the value. setValue clamps to the current range, so the
            // other order would clamp the new size to the old limits.
            m_size->setRange(SpinValue(setup->spinMinimum), SpinValue(setup->spinMaximum));
            m_size->setSingleStep(SpinValue(setup->spinStep));
            m_size->setValue(SpinValue(setup->sizeMib));
        }
        m_size->setFocus();
        // Selecting the text lets typing replace the size at once.
        m_size->selectAll();
        break;
    case WizardCode::Next: {
        // A typed value counts even when the field still has the focus.
        m_size->interpretText();
        // PartitionNext checks the size and file system and may ask the user questions through the
        // ui. When it accepts, the wizard may have switched the file system; Fat() gives the one
        // in use.
        const bool passed = m_wizard.PartitionNext(static_cast<std::uint64_t>(m_size->value()),
                                                   ListedKind(m_fileSystem->currentIndex()));
        if (passed) {
            // The switched file system is what the page shows from now on.
            m_fileSystem->setCurrentIndex(ListIndex(m_wizard.Fat()));
        }
        Answer(passed ? WizardCode::Next : WizardCode::Refuse);
        break;
    }
    default:
        // Back and Hidden are left to the base class.
        CBootWizardPage::Command(code);
    }
}
