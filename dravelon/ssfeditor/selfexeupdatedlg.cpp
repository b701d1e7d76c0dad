// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexeupdatedlg.h"

#include "core/settings/selfexesettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Builds the Update Window page from two checkboxes, three one-line fields and a multi-line text,
// all read from the settings once and written back by Apply. The Display checkbox governs every
// other control through UpdateEnabled. The constructor calls UpdateEnabled once, and the toggled
// signal calls it on each change.
CSelfExeUpdateDlg::CSelfExeUpdateDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(
          167, QStringLiteral("Update Window"),
          QStringLiteral("Settings for how the update window will behave and what items it will display"),
          parent) {
    m_display = AddCheck(1027, QStringLiteral("Display update window"), settings.UPDATEWINDOW_DISPLAYWINDOW);
    m_force = AddCheck(1039, QStringLiteral("Fail if connection to server cannot be established"),
                       settings.FORCECONNECTION);
    m_url = AddLine(1041, settings.INFOURL);
    m_urlLabel = AddLabel(QStringLiteral("URL to update information"), m_url);
    m_version = AddLine(1022, settings.VERSION);
    m_versionLabel = AddLabel(QStringLiteral("Version information"), m_version);
    m_heading1 = AddLine(1153, settings.UPDATEWINDOW_WINDOWHEADING1);
    m_heading1Label = AddLabel(QStringLiteral("Window heading 1"), m_heading1);
    m_heading2 = AddLine(1032, settings.UPDATEWINDOW_WINDOWHEADING2);
    m_heading2Label = AddLabel(QStringLiteral("Window heading 2"), m_heading2);
    m_text = AddText(1033, settings.UPDATEWINDOW_WINDOWTEXT);
    m_textLabel = AddLabel(QStringLiteral("Window text"), m_text);

    auto* layout = new QGridLayout(this);
    // A stretch of 3 to 1 gives the URL column three quarters of any extra width and the version
    // column one quarter.
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 1);
    // Rows in order: 0 and 1 hold the checkboxes, 2 is a 4-pixel gap, 3 holds the URL and version
    // labels and 4 their fields, 5 to 8 hold the two headings with their labels, 9 the text label
    // and 10 the text, which alone takes extra height.
    int row = 0;
    layout->addWidget(m_display, row++, 0, 1, 2);
    layout->addWidget(m_force, row++, 0, 1, 2);
    layout->setRowMinimumHeight(row++, 4);
    layout->addWidget(m_urlLabel, row, 0);
    layout->addWidget(m_versionLabel, row++, 1);
    layout->addWidget(m_url, row, 0);
    layout->addWidget(m_version, row++, 1);
    layout->addWidget(m_heading1Label, row++, 0, 1, 2);
    layout->addWidget(m_heading1, row++, 0, 1, 2);
    layout->addWidget(m_heading2Label, row++, 0, 1, 2);
    layout->addWidget(m_heading2, row++, 0, 1, 2);
    layout->addWidget(m_textLabel, row++, 0, 1, 2);
    layout->addWidget(m_text, row, 0, 1, 2);
    layout->setRowStretch(row, 1);

    connect(m_display, &QCheckBox::toggled, this, &CSelfExeUpdateDlg::UpdateEnabled);
    // toggled fires only on a change, so this call sets the starting state from the loaded flag.
    UpdateEnabled();
}

void CSelfExeUpdateDlg::UpdateEnabled() {
    for (QWidget* control :
         {static_cast<QWidget*>(m_force), static_cast<QWidget*>(m_urlLabel), static_cast<QWidget*>(m_url),
          static_cast<QWidget*>(m_versionLabel), static_cast<QWidget*>(m_version),
          static_cast<QWidget*>(m_heading1Label), static_cast<QWidget*>(m_heading1),
          static_cast<QWidget*>(m_heading2Label), static_cast<QWidget*>(m_heading2),
          static_cast<QWidget*>(m_textLabel), static_cast<QWidget*>(m_text)}) {
        // The Display checkbox itself is not in this list, so the user can turn the window back
        // on.
        control->setEnabled(m_display->isChecked());
    }
}

// Disabled controls are still read, so turning the window off keeps its URL, version and texts in
// the file.
void CSelfExeUpdateDlg::Apply(CSelfExeSettings& settings) const {
    settings.UPDATEWINDOW_DISPLAYWINDOW = Flag(*m_display);
    settings.FORCECONNECTION = Flag(*m_force);
    settings.INFOURL = Text(*m_url);
    settings.VERSION = Text(*m_version);
    settings.UPDATEWINDOW_WINDOWHEADING1 = Text(*m_heading1);
    settings.UPDATEWINDOW_WINDOWHEADING2 = Text(*m_heading2);
    settings.UPDATEWINDOW_WINDOWTEXT = Text(*m_text);
}
