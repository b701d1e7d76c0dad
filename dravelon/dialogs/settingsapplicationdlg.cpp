// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsapplicationdlg.h"

#include "core/drive/drivetext.h"
#include "core/frontend/uitext.h"
#include "core/settings/settings.h"
#include "dravelon/dialogs/dialogmessages.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

// Builds every control from the given settings, lays them out in a three-column grid, wires the
// drive checkboxes and Default buttons, then sets the enabled states. Nothing is written back
// until Apply.
CSettingsApplicationDlg::CSettingsApplicationDlg(const CSettings& settings, QWidget* parent)
    : CSettingsPage(
          229, QStringLiteral("Application"),
          QStringLiteral("General settings for the application and how the environment should behave"),
          parent) {
    auto* layout = new QGridLayout(this);
    layout->setColumnStretch(1, 1);
    // Column 1 takes all spare width, so the tag fields stretch. Column 0 stays at least 16 pixels
    // wide, and since the checkboxes span all three columns while the tag fields start in column
    // 1, that width shows as an indent under each checkbox.
    layout->setColumnMinimumWidth(0, 16);

    m_logical =
        AddCheck(1118, QStringLiteral("Display logical drives (drive letters)"), settings.LogicalDrives);
    m_logicalTags = Numbered(new QLineEdit(QString::fromStdString(settings.LogicalDrivesTags), this), 1175);
    m_logicalDefault = Numbered(new QPushButton(QStringLiteral("Default..."), this), 1177);
    m_physical =
        AddCheck(1119, QStringLiteral("Display physical drives (disk drives)"), settings.PhysicalDrives);
    m_physicalTags = Numbered(new QLineEdit(QString::fromStdString(settings.PhysicalDrivesTags), this), 1176);
    m_physicalDefault = Numbered(new QPushButton(QStringLiteral("Default..."), this), 1178);
    m_checkUpdates = AddCheck(1117, QStringLiteral("Automatically check for updates once every week"),
                              settings.CheckUpdates);
    m_gridLines =
        AddCheck(1046, QStringLiteral("Display gridlines in list controls"), settings.GridlinesList);
    m_playSound = AddCheck(1056, QStringLiteral("Play sound when action is cancelled or completed"),
                           settings.PlaySound);
    m_alphaBlending =
        AddCheck(1035, QStringLiteral("Enable window alpha blending effects"), settings.AlphaBlending);
    m_tooltipDelay = AddNumberField(1112, settings.TooltipDelay);
    // Ten zero digits fit the largest delay ReadNumber accepts, 4294967295, which has ten digits.
    m_tooltipDelay->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));

    // Rows as traced: 0 the logical checkbox, 1 its tags and Default, 2 the physical checkbox, 3
    // its tags and Default, 4 a 6-pixel gap, 5 to 8 the four plain checkboxes, 9 another gap, 10
    // the delay row, and 11 an empty row that takes the spare height.
    int row = 0;
    layout->addWidget(m_logical, row++, 0, 1, 3);
    layout->addWidget(m_logicalTags, row, 1);
    layout->addWidget(m_logicalDefault, row++, 2);
    layout->addWidget(m_physical, row++, 0, 1, 3);
    layout->addWidget(m_physicalTags, row, 1);
    layout->addWidget(m_physicalDefault, row++, 2);
    layout->setRowMinimumHeight(row++, 6);
    for (QCheckBox* box : {m_checkUpdates, m_gridLines, m_playSound, m_alphaBlending}) {
        layout->addWidget(box, row++, 0, 1, 3);
    }
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(new QLabel(QStringLiteral("Tooltip delay"), this));
    delayRow->addWidget(m_tooltipDelay);
    delayRow->addWidget(new QLabel(QStringLiteral("milliseconds"), this));
    // The stretch keeps the label, field and unit packed at the left instead of spread across the
    // row.
    delayRow->addStretch(1);
    layout->setRowMinimumHeight(row++, 6);
    layout->addLayout(delayRow, row++, 0, 1, 3);
    layout->setRowStretch(row, 1);

    // Toggling either drive checkbox reruns UpdateEnabled, which refreshes both pairs at once.
    connect(m_logical, &QCheckBox::toggled, this, &CSettingsApplicationDlg::UpdateEnabled);
    connect(m_physical, &QCheckBox::toggled, this, &CSettingsApplicationDlg::UpdateEnabled);
    // Each button resets only its own field, with its own question and default text.
    connect(m_logicalDefault, &QPushButton::clicked, this,
            [this] { ResetTags(*m_logicalTags, kMsgResetLogicalTags, kDefaultLogicalDrivesTags.data()); });
    connect(m_physicalDefault, &QPushButton::clicked, this,
            [this] { ResetTags(*m_physicalTags, kMsgResetPhysicalTags, kDefaultPhysicalDrivesTags.data()); });
    // toggled fires only on a change, so this call sets the starting states for the loaded
    // settings.
    UpdateEnabled();
}

// A tag field and its Default button are usable only while their checkbox is ticked. A greyed
// field keeps its text, and Apply still saves it.
void CSettingsApplicationDlg::UpdateEnabled() {
    m_logicalTags->setEnabled(m_logical->isChecked());
    m_logicalDefault->setEnabled(m_logical->isChecked());
    m_physicalTags->setEnabled(m_physical->isChecked());
    m_physicalDefault->setEnabled(m_physical->isChecked());
}

// The field is overwritten only on a yes answer; on no it keeps whatever the user typed.
void CSettingsApplicationDlg::ResetTags(QLineEdit& field, int question, const char* defaults) {
    if (WidgetUserInterface(this).AskYesNo(UiTextNumber(question))) {
        field.setText(QString::fromUtf8(defaults));
    }
}

void CSettingsApplicationDlg::keyPressEvent(QKeyEvent* event) {
    // Enter on a "Default..." button presses it rather than the dialog's OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : {m_logicalDefault, m_physicalDefault}) {
            if (button->hasFocus()) {
                button->click();
                // Accepting and returning here keeps the event away from CSettingsPage's handler.
                event->accept();
                return;
            }
        }
    }
    // Every other key, and Enter on any other control, goes to the base class as usual.
    CSettingsPage::keyPressEvent(event);
}

// On success the parsed delay lands in m_tooltipDelayValue, which Apply reads instead of the text,
// so Apply depends on this having succeeded first. No range is enforced beyond the 32-bit limit.
bool CSettingsApplicationDlg::Check() {
    return ReadNumber(*m_tooltipDelay, m_tooltipDelayValue);
}

// Flags are stored as 1 or 0, and tag texts as typed, with no check.
void CSettingsApplicationDlg::Apply(CSettings& settings) const {
    settings.LogicalDrives = Flag(*m_logical);
    settings.LogicalDrivesTags = m_logicalTags->text().toStdString();
    settings.PhysicalDrives = Flag(*m_physical);
    settings.PhysicalDrivesTags = m_physicalTags->text().toStdString();
    settings.CheckUpdates = Flag(*m_checkUpdates);
    settings.GridlinesList = Flag(*m_gridLines);
    settings.PlaySound = Flag(*m_playSound);
    settings.AlphaBlending = Flag(*m_alphaBlending);
    settings.TooltipDelay = m_tooltipDelayValue;
}
