// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/clihelpdlg.h"

#include "dravelon/cli/helptext.h"
#include "dravelon/ui/controlid.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds one grid row per usage entry, with the label on the left and the syntax on the right. The
// notes follow below the grid as wrapped paragraphs.
CCLIHelpDlg::CCLIHelpDlg(QWidget* parent) : CMyDialog(parent) {
    setObjectName(ControlName(244));
    setWindowTitle(QStringLiteral("Commandline Help"));

    auto* group = new QGroupBox(QStringLiteral("Usage"), this);
    auto* grid = new QGridLayout;
    // The gap between the two columns is about three average characters wide.
    grid->setHorizontalSpacing(fontMetrics().averageCharWidth() * 3);
    // The system's fixed-pitch font keeps the parts of the syntax lines aligned with each other.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    int row = 0;
    for (const CommandLineUsageRow& usage : CommandLineUsage()) {
        grid->addWidget(new QLabel(QString::fromUtf8(usage.label), group), row, 0);
        auto* syntax = new QLabel(QString::fromUtf8(usage.syntax), group);
        syntax->setFont(fixed);
        syntax->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The row index advances only after both cells of a row have been placed.
        grid->addWidget(syntax, row++, 1);
    }
    auto* groupLayout = new QVBoxLayout(group);
    // The longest syntax line would otherwise touch the group's frame.
    QMargins margins = groupLayout->contentsMargins();
    // Two average character widths are added on the right.
    margins.setRight(margins.right() + fontMetrics().averageCharWidth() * 2);
    groupLayout->setContentsMargins(margins);
    groupLayout->addLayout(grid);
    // An 8-pixel gap separates the syntax grid from the notes.
    groupLayout->addSpacing(8);
    for (const char* note : CommandLineNotes()) {
        auto* label = new QLabel(QString::fromUtf8(note), group);
        label->setWordWrap(true);
        groupLayout->addWidget(label);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
