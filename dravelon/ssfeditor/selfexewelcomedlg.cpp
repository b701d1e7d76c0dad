// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexewelcomedlg.h"

#include "core/settings/selfexesettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Builds the Welcome Window page from a Display checkbox, a short heading box and a text box, read
// from the settings once and written back by Apply. UpdateEnabled enables or disables the heading
// and text with the checkbox, once at start and again on each toggle. Disabled texts are still
// written back, so switching the page off keeps them.
CSelfExeWelcomeDlg::CSelfExeWelcomeDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(247, QStringLiteral("Welcome Window"),
                   QStringLiteral("Settings for how the welcome window will be displayed"), parent) {
    m_display =
        AddCheck(1027, QStringLiteral("Display welcome window"), settings.WELCOMEWINDOW_DISPLAYWINDOW);
    // With a line spacing of 17 pixels, the heading box is fixed at 17 × 3 + 10 = 61 pixels high.
    m_heading = AddText(1150, settings.WINDOWHEADING);
    // The heading is a line or two; the text gets the room.
    m_heading->setFixedHeight(m_heading->fontMetrics().lineSpacing() * 3 + 10);
    m_headingLabel = AddLabel(QStringLiteral("Window heading"), m_heading);
    m_text = AddText(1033, settings.WELCOMEWINDOW_WINDOWTEXT);
    m_textLabel = AddLabel(QStringLiteral("Window text"), m_text);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_display);
    layout->addSpacing(6);
    layout->addWidget(m_headingLabel);
    layout->addWidget(m_heading);
    layout->addWidget(m_textLabel);
    // Stretch factor 1 makes the text box take all of the page's spare height.
    layout->addWidget(m_text, 1);

    connect(m_display, &QCheckBox::toggled, this, &CSelfExeWelcomeDlg::UpdateEnabled);
    UpdateEnabled();
}

void CSelfExeWelcomeDlg::UpdateEnabled() {
    for (QWidget* control : {static_cast<QWidget*>(m_headingLabel), static_cast<QWidget*>(m_heading),
                             static_cast<QWidget*>(m_textLabel), static_cast<QWidget*>(m_text)}) {
        control->setEnabled(m_display->isChecked());
    }
}

void CSelfExeWelcomeDlg::Apply(CSelfExeSettings& settings) const {
    settings.WELCOMEWINDOW_DISPLAYWINDOW = Flag(*m_display);
    settings.WINDOWHEADING = Text(*m_heading);
    settings.WELCOMEWINDOW_WINDOWTEXT = Text(*m_text);
}
