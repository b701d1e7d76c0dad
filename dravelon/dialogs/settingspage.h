// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

#include <QString>

#include <cstdint>

class CSettings;
class QCheckBox;
class QLineEdit;

// One page of the settings dialog: a child window of that dialog that shows a
// copy of its settings and hands them back on OK. The dialog asks every page to
// Check before any page Applies, so that a refused value leaves every setting
// as it was.
class CSettingsPage : public CMyDialog {
    Q_OBJECT

public:
    CSettingsPage(int number, const QString& caption, const QString& description, QWidget* parent = nullptr);

    const QString& Caption() const { return m_caption; }
    const QString& Description() const { return m_description; }

    // Whether every field holds a value the page can take; when one does not,
    // the user is told and that field gets the focus.
    virtual bool Check() { return true; }
    // Moves the page's values into `settings` (only after Check passed).
    virtual void Apply(CSettings& settings) const = 0;

signals:
    // A field of the page refuses its value: the page wants to be shown.
    void NeedsAttention();

protected:
    QCheckBox* AddCheck(int number, const QString& text, std::uint32_t value);
    // A field that takes digits only.
    QLineEdit* AddNumberField(int number, std::uint32_t value);
    // The field's value: false, after telling the user and focusing the field,
    // when it is empty or does not fit 32 bits.
    bool ReadNumber(QLineEdit& field, std::uint32_t& value);

    static std::uint32_t Flag(const QCheckBox& box);

private:
    QString m_caption;
    QString m_description;
};
