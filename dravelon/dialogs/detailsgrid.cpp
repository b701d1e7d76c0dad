// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/detailsgrid.h"

#include "dravelon/ui/controlid.h"

#include <QGridLayout>
#include <QLabel>

// The grid layout has no parent until the caller installs it with setLayout. Column 1 stretches so
// values take the spare width, and the columns are two average characters apart.
CDetailsGrid::CDetailsGrid(QWidget* owner) : m_owner(owner), m_layout(new QGridLayout) {
    m_layout->setColumnStretch(1, 1);
    m_layout->setHorizontalSpacing(owner->fontMetrics().averageCharWidth() * 2);
}

// Each call fills the next free row and returns the empty value label for the caller to fill. The
// caption gets a colon appended, so "Sectors" becomes "Sectors:". Values are at least 30 average
// characters wide.
QLabel* CDetailsGrid::AddRow(const QString& label, int valueNumber) {
    auto* name = new QLabel(label + QLatin1Char(':'), m_owner);
    auto* value = Numbered(new QLabel(m_owner), valueNumber);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(m_owner->fontMetrics().averageCharWidth() * 30);
    m_layout->addWidget(name, m_rows, 0);
    m_layout->addWidget(value, m_rows, 1);
    ++m_rows;
    return value;
}

void CDetailsGrid::AddWide(QWidget* widget) {
    // The widget spans both columns of its own row, and later rows go below it.
    m_layout->addWidget(widget, m_rows++, 0, 1, 2);
}

// Only an empty string becomes "-"; text made only of spaces is shown as it is.
QString OrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}
