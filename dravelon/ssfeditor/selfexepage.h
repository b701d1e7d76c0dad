// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>

class CSelfExeSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// One page of the wizard settings editor: shows a copy of the settings it
// edits and writes them into the document only on OK.
//
// Texts are the settings' own bytes with CR LF line breaks; a field shows them
// with plain line breaks. A text the user did not touch goes back byte for
// byte, so that nothing the editor cannot show (bytes that are no UTF-8, lone
// CR or LF characters) is lost by opening and saving a file.
class CSelfExePage : public CMyDialog {
    Q_OBJECT

public:
    CSelfExePage(int number, const QString& caption, const QString& description, QWidget* parent);

    const QString& Caption() const { return m_caption; }
    const QString& Description() const { return m_description; }

    // Moves the page's values into `settings`.
    virtual void Apply(CSelfExeSettings& settings) const = 0;

protected:
    QCheckBox* AddCheck(int number, const QString& text, std::int32_t value);
    QLineEdit* AddLine(int number, const std::string& value);
    QPlainTextEdit* AddText(int number, const std::string& value);
    // A drop-down list of `items` showing `value`; a value that names no item
    // shows none and is kept unless the user picks one.
    QComboBox* AddList(int number, const QStringList& items, std::int32_t value);
    // A label for `buddy`, numbered when `number` is not 0.
    QLabel* AddLabel(const QString& text, QWidget* buddy, int number = 0);

    // What the field holds now, in the settings' form.
    std::string Text(const QLineEdit& field) const;
    std::string Text(const QPlainTextEdit& field) const;
    std::int32_t Value(const QComboBox& list) const;
    static std::int32_t Flag(const QCheckBox& box);

private:
    struct Shown {
        std::string original;
        QString text;
    };
    std::string Taken(const QWidget& field, const QString& now) const;

    QString m_caption;
    QString m_description;
    std::map<const QWidget*, Shown> m_shown;
    std::map<const QComboBox*, std::int32_t> m_listValues;
};

// A text of the settings (CR LF breaks, UTF-8) as a field shows it, and back.
QString ShownText(const std::string& text);
std::string SettingsText(const QString& text);
