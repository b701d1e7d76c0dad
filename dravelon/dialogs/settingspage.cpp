// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingspage.h"

#include "core/frontend/uitext.h"
#include "dravelon/dialogs/dialogmessages.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <limits>
#include <string>

// Stores the caption and description the dialog's tree and banner show, and makes the page an
// embedded widget instead of a window.
CSettingsPage::CSettingsPage(int number, const QString& caption, const QString& description, QWidget* parent)
    : CMyDialog(parent), m_caption(caption), m_description(description) {
    setObjectName(ControlName(number));
    setWindowFlags(Qt::Widget);
    SetControlParent(true);
}

// Any nonzero value ticks the box. A stored 2, for example, shows as ticked and is saved back as 1
// by Flag.
QCheckBox* CSettingsPage::AddCheck(int number, const QString& text, std::uint32_t value) {
    auto* box = Numbered(new QCheckBox(text, this), number);
    box->setChecked(value != 0);
    return box;
}

// The validator allows only digits and also an empty field, which ReadNumber then refuses.
QLineEdit* CSettingsPage::AddNumberField(int number, std::uint32_t value) {
    auto* field = Numbered(new QLineEdit(QString::number(value), this), number);
    static const QRegularExpression kDigits(QStringLiteral("[0-9]*"));
    field->setValidator(new QRegularExpressionValidator(kDigits, field));
    return field;
}

// Accepts trimmed text that parses as 0 through 4294967295. "4294967296" parses but is refused,
// and empty text fails to parse. On failure, value is left untouched.
bool CSettingsPage::ReadNumber(QLineEdit& field, std::uint32_t& value) {
    bool ok = false;
    const qulonglong number = field.text().trimmed().toULongLong(&ok);
    if (ok && number <= std::numeric_limits<std::uint32_t>::max()) {
        value = static_cast<std::uint32_t>(number);
        return true;
    }
    // Emitting first lets the dialog switch to this page before the warning appears. Focus is set
    // again after the message box closes, because the box takes it.
    emit NeedsAttention();
    field.setFocus();
    WidgetUserInterface(this).ShowMessage(
        UiTextNumber(kMsgEnterWholeNumber, std::to_string(std::numeric_limits<std::uint32_t>::max())),
        MessageIcon::Warning);
    field.setFocus();
    field.selectAll();
    return false;
}

// Maps the box's checked state to 1 or 0, regardless of whether it is enabled.
std::uint32_t CSettingsPage::Flag(const QCheckBox& box) {
    return box.isChecked() ? 1 : 0;
}
