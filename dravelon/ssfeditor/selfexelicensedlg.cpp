// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexelicensedlg.h"

#include "core/settings/selfexesettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The labels are kept as members so that UpdateEnabled can grey them together with their fields.
CSelfExeLicenseDlg::CSelfExeLicenseDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(144, QStringLiteral("License Window"),
                   QStringLiteral("Settings for how the license window will be displayed"), parent) {
    m_display =
        AddCheck(1027, QStringLiteral("Display license window"), settings.LICENSEWINDOW_DISPLAYWINDOW);
    m_heading1 = AddLine(1153, settings.LICENSEWINDOW_WINDOWHEADING1);
    m_heading1Label = AddLabel(QStringLiteral("Window heading 1"), m_heading1);
    m_heading2 = AddLine(1032, settings.LICENSEWINDOW_WINDOWHEADING2);
    m_heading2Label = AddLabel(QStringLiteral("Window heading 2"), m_heading2);
    m_text = AddText(1033, settings.LICENSEWINDOW_WINDOWTEXT);
    m_textLabel = AddLabel(QStringLiteral("Window text"), m_text);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_display);
    layout->addSpacing(6);
    // The labels and the heading fields are added in reading order; the text field is added on its
    // own so that it alone takes the extra height.
    for (QWidget* control : {static_cast<QWidget*>(m_heading1Label), static_cast<QWidget*>(m_heading1),
                             static_cast<QWidget*>(m_heading2Label), static_cast<QWidget*>(m_heading2),
                             static_cast<QWidget*>(m_textLabel)}) {
        layout->addWidget(control);
    }
    layout->addWidget(m_text, 1);

    // Toggling fires only on a change, so the call after the connection sets the opening state to
    // match the loaded checkbox.
    connect(m_display, &QCheckBox::toggled, this, &CSelfExeLicenseDlg::UpdateEnabled);
    UpdateEnabled();
}

// All six controls follow the display box. Disabled fields keep their text, and Apply still writes
// it back.
void CSelfExeLicenseDlg::UpdateEnabled() {
    for (QWidget* control : {static_cast<QWidget*>(m_heading1Label), static_cast<QWidget*>(m_heading1),
                             static_cast<QWidget*>(m_heading2Label), static_cast<QWidget*>(m_heading2),
                             static_cast<QWidget*>(m_textLabel), static_cast<QWidget*>(m_text)}) {
        control->setEnabled(m_display->isChecked());
    }
}

// Unedited fields return their stored text exactly as read.
void CSelfExeLicenseDlg::Apply(CSelfExeSettings& settings) const {
    settings.LICENSEWINDOW_DISPLAYWINDOW = Flag(*m_display);
    settings.LICENSEWINDOW_WINDOWHEADING1 = Text(*m_heading1);
    settings.LICENSEWINDOW_WINDOWHEADING2 = Text(*m_heading2);
    settings.LICENSEWINDOW_WINDOWTEXT = Text(*m_text);
}
