// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/messageboxui.h"

#include "core/errors/stringtable.h"

#include <QMessageBox>

namespace {

QString Title() {
    // The name is read from the current string table on every call, so each box takes the title
    // that table holds when it opens.
    const std::string_view name = CStringTable::Current().ProgramName();
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// None falls through to NoIcon, as does any value not listed.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void WidgetUserInterface::ShowMessage(const std::string& text, MessageIcon icon) {
    // m_parent is a QPointer, so once the parent widget is destroyed the box opens without a
    // parent instead of with a dangling one.
    QMessageBox box(BoxIcon(icon), Title(), QString::fromStdString(text), QMessageBox::Ok, m_parent);
    // Plain text keeps a message containing "<" or "&", such as a file name, from being read as
    // rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

namespace {

// A question with `yes` and `no` as its buttons; true when `yes` was chosen.
bool Ask(QWidget* parent, const std::string& question, QMessageBox::StandardButton yes,
         QMessageBox::StandardButton no, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(question), yes | no, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // Escape and closing the box count as the no button, so dismissing the question never answers
    // yes.
    box.setEscapeButton(no);
    return box.exec() == yes;
}

} // namespace

bool WidgetUserInterface::AskYesNo(const std::string& question) {
    return Ask(m_parent, question, QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes);
}

bool WidgetUserInterface::AskYesNoDefaultNo(const std::string& question) {
    return Ask(m_parent, question, QMessageBox::Yes, QMessageBox::No, QMessageBox::No);
}

bool WidgetUserInterface::AskOkCancel(const std::string& question) {
    return Ask(m_parent, question, QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Ok);
}

void WidgetUserInterface::ShowBadSectors(const BadSectorList& list) {
    // A view set with SetBadSectorsView takes over entirely; otherwise the base class's handling
    // runs.
    if (m_badSectorsView) {
        m_badSectorsView(list);
    } else {
        UserInterface::ShowBadSectors(list);
    }
}
