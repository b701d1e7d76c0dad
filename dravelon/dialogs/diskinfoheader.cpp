// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/diskinfoheader.h"

#include "dravelon/ui/controlid.h"
#include "dravelon/ui/programicons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kIconSize = 48;
}

// Returns an unparented row for the caller to add to its layout. The icon and text labels are
// children of the dialog.
QHBoxLayout* DiskInfoHeader(QWidget& dialog, std::uint32_t driveTypeIcon, const QString& displayText) {
    const QList<QIcon> icons = ProgramIcons::DriveTypeIcons();
    auto* icon = Numbered(new QLabel(&dialog), 1197);
    const auto index = static_cast<qsizetype>(driveTypeIcon);
    // An icon index outside the list leaves the label blank. It stays 48 by 48 pixels, so the text
    // keeps its place.
    if (index < icons.size()) {
        icon->setPixmap(icons[index].pixmap(kIconSize, kIconSize));
    }
    icon->setFixedSize(kIconSize, kIconSize);
    auto* text = Numbered(new QLabel(displayText, &dialog), 1198);
    // A copy of the label's own font is made bold, so the size and family stay the same.
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    text->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(8);
    // The text takes all remaining width, and long names wrap instead of widening the row.
    row->addWidget(text, 1);
    return row;
}
