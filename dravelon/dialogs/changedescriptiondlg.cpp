// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/changedescriptiondlg.h"

#include "dravelon/ui/controlid.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the path as read-only text and the description in an editor. Description() reads the
// edited text back.
CChangeDescriptionDlg::CChangeDescriptionDlg(const std::string& path, const std::string& description,
                                             QWidget* parent)
    : CMyDialog(parent) {
    setObjectName(ControlName(221));
    setWindowTitle(QStringLiteral("Change Description"));

    auto* group = new QGroupBox(QStringLiteral("Details"), this);
    auto* file = Numbered(new QLabel(QString::fromStdString(path), group), 1098);
    // The path can be selected and copied, but it cannot be edited.
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->setWordWrap(true);
    m_description = Numbered(new QPlainTextEdit(QString::fromStdString(description), group), 1096);
    // Tab moves focus instead of inserting a tab character, so the keyboard can still reach the
    // buttons.
    m_description->setTabChangesFocus(true);
    // The editor is at least about 60 average characters wide and four lines tall.
    m_description->setMinimumSize(fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 4);
    auto* grid = new QGridLayout(group);
    // The captions align to the top so they sit level with the first line of a value that wraps or
    // spans several lines.
    grid->addWidget(new QLabel(QStringLiteral("Image File:"), group), 0, 0, Qt::AlignTop);
    grid->addWidget(file, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Description:"), group), 1, 0, Qt::AlignTop);
    grid->addWidget(m_description, 1, 1);
    // Column 1 takes all spare width, so the path and description grow with the dialog.
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    Numbered(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
}

// The text is read at call time, so callers read it after the dialog has been accepted.
std::string CChangeDescriptionDlg::Description() const {
    return m_description->toPlainText().toStdString();
}
