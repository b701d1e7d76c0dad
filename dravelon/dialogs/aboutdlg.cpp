// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/aboutdlg.h"

#include "core/settings/selfexedefaults.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/hyperlink.h"
#include "dravelon/ui/programicons.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 48;
}

// The whole dialog is built in the constructor: a group with the icon beside a text column, and an
// OK button below it. Every widget gets the group or the dialog as its Qt parent, so it is deleted
// together with the dialog. Numbered returns the widget passed to it, which lets each call wrap
// the `new`.
CAboutDlg::CAboutDlg(QWidget* parent) : CMyDialog(parent) {
    setObjectName(ControlName(101));
    setWindowTitle(QStringLiteral("About Dravelon"));

    auto* group = new QGroupBox(QStringLiteral("Product Information"), this);
    auto* icon = new QLabel(group);
    icon->setPixmap(ProgramIcons::Icon(ProgramIcons::kProgram).pixmap(kIconSize, kIconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* product = Numbered(
        new QLabel(QStringLiteral("%1 %2").arg(QStringLiteral("Dravelon"),
                                               QString::fromUtf8(selfexe_defaults::kProductVersion.data())),
                   group),
        1100);
    // The label's font is copied, made bold and set back, so only the product line is bold.
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    auto* date = Numbered(new QLabel(QString::fromUtf8(selfexe_defaults::kReleaseDate.data()), group), 1101);
    auto* notice =
        Numbered(new QLabel(QStringLiteral(
                                "Makes image files of floppy disks, hard disks, USB drives and memory cards, "
                                "and writes them back.\nThis program is free software under the GNU General "
                                "Public License, version 3 or later. It comes without any warranty."),
                            group),
                 1102);
    // Word wrap, with a minimum width of about fifty average characters, keeps the notice from
    // folding into a narrow column.
    notice->setWordWrap(true);
    notice->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    m_link = Numbered(new CHyperLink(group), 1180);
    m_link->setText(QStringLiteral("Company Website"));
    m_link->SetAddress(QUrl(QString::fromUtf8(kWebsite)));
    // The same blue is passed for all three colours, so the link keeps one colour.
    const QColor blue(0, 0, 255);
    m_link->SetColours(blue, blue, blue);

    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addWidget(date);
    text->addSpacing(8);
    text->addWidget(notice);
    text->addSpacing(8);
    // The left alignment makes the link take only its text's width rather than the whole column.
    text->addWidget(m_link, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout(group);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(8);
    // A stretch of 1 gives any extra width to the text column, while the icon keeps its size.
    row->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
