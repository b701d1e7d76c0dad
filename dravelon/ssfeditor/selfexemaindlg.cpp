// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexemaindlg.h"

#include "core/settings/selfexesettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The page holds three text fields, each read back through Text so that an untouched field keeps
// its stored form.
CSelfExeMainDlg::CSelfExeMainDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(148, QStringLiteral("Main Window"),
                   QStringLiteral("Settings for how the main window will be displayed"), parent) {
    m_heading1 = AddLine(1153, settings.MAINWINDOW_WINDOWHEADING1);
    m_heading2 = AddLine(1032, settings.MAINWINDOW_WINDOWHEADING2);
    m_text = AddText(1033, settings.MAINWINDOW_WINDOWTEXT);

    auto* layout = new QVBoxLayout(this);
    // Each label comes right above its field and is that field's buddy.
    layout->addWidget(AddLabel(QStringLiteral("Window heading 1"), m_heading1));
    layout->addWidget(m_heading1);
    layout->addWidget(AddLabel(QStringLiteral("Window heading 2"), m_heading2));
    layout->addWidget(m_heading2);
    layout->addWidget(AddLabel(QStringLiteral("Window text"), m_text));
    // Only the window text stretches, so it takes all the extra height.
    layout->addWidget(m_text, 1);
}

void CSelfExeMainDlg::Apply(CSelfExeSettings& settings) const {
    settings.MAINWINDOW_WINDOWHEADING1 = Text(*m_heading1);
    settings.MAINWINDOW_WINDOWHEADING2 = Text(*m_heading2);
    settings.MAINWINDOW_WINDOWTEXT = Text(*m_text);
}
