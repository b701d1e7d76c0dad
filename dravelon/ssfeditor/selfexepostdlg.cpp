// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexepostdlg.h"

#include "core/settings/selfexesettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Builds the Post Action page from the loaded settings and hands its three values back through
// Apply. The constructor reads the settings once into two checkboxes and an eight-item drop-down
// list, then lays them out in a single column. Nothing reaches the settings until Apply copies the
// controls' current state into the same three fields.
CSelfExePostDlg::CSelfExePostDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(
          161, QStringLiteral("Post Action"),
          QStringLiteral("Settings for actions that will be performed once the disk has been created"),
          parent) {
    m_inform = AddCheck(1055, QStringLiteral("Inform user if disk was successfully created"),
                        settings.INFORMSUCCESS);
    m_sound = AddCheck(1056, QStringLiteral("Play sound when action is cancelled or completed"),
                       settings.PLAYSOUND);
    m_action =
        AddList(1047,
                {QStringLiteral("No action"), QStringLiteral("Exit application"),
                 QStringLiteral("Ask user to restart"), QStringLiteral("Restart with notification"),
                 QStringLiteral("Ask user to log off"), QStringLiteral("Log off with notification"),
                 QStringLiteral("Ask user to power off"), QStringLiteral("Power off with notification")},
                settings.SESSIONRESTART);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_inform);
    layout->addWidget(m_sound);
    layout->addSpacing(8);
    layout->addWidget(AddLabel(QStringLiteral("Post action for session"), m_action));
    auto* actionRow = new QHBoxLayout;
    // The list gets its own row with a stretch after it, so it keeps its natural width instead of
    // spreading across the page.
    actionRow->addWidget(m_action);
    actionRow->addStretch(1);
    layout->addLayout(actionRow);
    layout->addStretch(1);
}

void CSelfExePostDlg::Apply(CSelfExeSettings& settings) const {
    settings.INFORMSUCCESS = Flag(*m_inform);
    settings.PLAYSOUND = Flag(*m_sound);
    settings.SESSIONRESTART = Value(*m_action);
}
