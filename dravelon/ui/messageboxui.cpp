// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/messageboxui.h"

#include "core/errors/stringtable.h"

#include <QMessageBox>

namespace {

QString Title() {
    const std::string_view name = CStringTable::Current().ProgramName();
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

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
    QMessageBox box(BoxIcon(icon), Title(), QString::fromStdString(text), QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool WidgetUserInterface::AskYesNo(const std::string& question) {
    QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(question),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void WidgetUserInterface::ShowBadSectors(const BadSectorList& list) {
    if (m_badSectorsView) {
        m_badSectorsView(list);
    } else {
        UserInterface::ShowBadSectors(list);
    }
}
