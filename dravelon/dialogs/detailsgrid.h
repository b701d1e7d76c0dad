// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// Rows of "Label:" and a value that can be selected and copied, as the
// information dialogs show their facts.
class CDetailsGrid {
public:
    explicit CDetailsGrid(QWidget* owner);

    QGridLayout* Layout() const { return m_layout; }
    // Appends a row; the value label carries `valueNumber`.
    QLabel* AddRow(const QString& label, int valueNumber);
    // Appends any widget as a row of its own.
    void AddWide(QWidget* widget);

private:
    QWidget* m_owner;
    QGridLayout* m_layout;
    int m_rows = 0;
};

// A missing value is shown as "-".
QString OrDash(const QString& text);
