// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexepage.h"

#include "dravelon/ui/controlid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Settings text has CRLF line ends, which become LF for the widgets; a lone CR is left as it is.
QString ShownText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Turns each LF back into CRLF, so "a\nb" becomes "a\r\nb".
std::string SettingsText(const QString& text) {
    QString stored = text;
    stored.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return stored.toStdString();
}

CSelfExePage::CSelfExePage(int number, const QString& caption, const QString& description, QWidget* parent)
    : CMyDialog(parent), m_caption(caption), m_description(description) {
    setObjectName(ControlName(number));
    // With plain widget flags the dialog sits inside its parent as a child, not in a window of its
    // own.
    setWindowFlags(Qt::Widget);
    SetControlParent(true);
}

QCheckBox* CSelfExePage::AddCheck(int number, const QString& text, std::int32_t value) {
    auto* box = Numbered(new QCheckBox(text, this), number);
    box->setChecked(value != 0);
    return box;
}

QLineEdit* CSelfExePage::AddLine(int number, const std::string& value) {
    const QString shown = ShownText(value);
    auto* field = Numbered(new QLineEdit(shown, this), number);
    // Puts the cursor at the start so that a long value shows its beginning.
    field->setCursorPosition(0);
    // Records the stored string together with the text as the widget now holds it, which is what
    // Taken compares against later.
    m_shown[field] = {value, field->text()};
    return field;
}

QPlainTextEdit* CSelfExePage::AddText(int number, const std::string& value) {
    auto* field = Numbered(new QPlainTextEdit(this), number);
    field->setPlainText(ShownText(value));
    // Tab moves the focus on instead of typing a tab into the text.
    field->setTabChangesFocus(true);
    m_shown[field] = {value, field->toPlainText()};
    return field;
}

QComboBox* CSelfExePage::AddList(int number, const QStringList& items, std::int32_t value) {
    auto* list = Numbered(new QComboBox(this), number);
    list->addItems(items);
    // An out-of-range value gives index -1, no selection; the value itself is kept so Value can
    // return it.
    list->setCurrentIndex(value >= 0 && value < items.size() ? value : -1);
    m_listValues[list] = value;
    return list;
}

// A number of 0 leaves the label unnumbered.
QLabel* CSelfExePage::AddLabel(const QString& text, QWidget* buddy, int number) {
    auto* label = new QLabel(text, this);
    if (number != 0) {
        Numbered(label, number);
    }
    label->setBuddy(buddy);
    return label;
}

// When the field still shows what was recorded at creation, the stored string is returned as it
// was. A stored "a\nb" therefore stays "a\nb" instead of becoming "a\r\nb"; any edit converts
// through SettingsText.
std::string CSelfExePage::Taken(const QWidget& field, const QString& now) const {
    const auto found = m_shown.find(&field);
    if (found != m_shown.end() && found->second.text == now) {
        return found->second.original;
    }
    return SettingsText(now);
}

std::string CSelfExePage::Text(const QLineEdit& field) const {
    return Taken(field, field.text());
}

std::string CSelfExePage::Text(const QPlainTextEdit& field) const {
    return Taken(field, field.toPlainText());
}

// The selected index if there is one, otherwise the value remembered at creation (a stored 5 in a
// list of three returns 5), and 0 for a list AddList did not make.
std::int32_t CSelfExePage::Value(const QComboBox& list) const {
    if (list.currentIndex() >= 0) {
        return list.currentIndex();
    }
    const auto found = m_listValues.find(&list);
    return found != m_listValues.end() ? found->second : 0;
}

// Any checked box gives 1, an unchecked one 0.
std::int32_t CSelfExePage::Flag(const QCheckBox& box) {
    return box.isChecked() ? 1 : 0;
}
