// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexewindowsdlg.h"

#include "core/frontend/uitext.h"
#include "core/settings/selfexedefaults.h"
#include "core/settings/selfexesettings.h"
#include "dravelon/dialogs/dialogmessages.h"
#include "dravelon/ssfeditor/picturefiledialog.h"
#include "dravelon/ssfeditor/picturepreview.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The welcome picture is drawn 296 pixels high and up to 507 wide; the preview
// keeps those proportions at a third of the size.
constexpr QSize kPreviewBox(169, 99);

} // namespace

// Builds the Windows page: the blending checkbox; the logical and physical drive lists, each with
// a tags field and a Default... button; and the custom picture with its path, Browse... button and
// preview. Each checkbox enables the controls that depend on it through UpdateEnabled. The preview
// follows the path field through textChanged, whether the path is typed or set by Browse.... The
// Default... buttons refill a tags field only after the user says yes. Apply writes all seven
// values back, including those in disabled controls.
CSelfExeWindowsDlg::CSelfExeWindowsDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(158, QStringLiteral("Windows"),
                   QStringLiteral("Settings for how the different windows will be displayed"), parent) {
    m_alphaBlending =
        AddCheck(1035, QStringLiteral("Enable window alpha blending effects"), settings.ALPHABLENDING);
    m_logical =
        AddCheck(1118, QStringLiteral("Display logical drives (drive letters)"), settings.LOGICALDRIVES);
    m_logicalTags = AddLine(1175, settings.LOGICALDRIVESTAGS);
    m_logicalDefault = Numbered(new QPushButton(QStringLiteral("Default..."), this), 1177);
    m_physical =
        AddCheck(1119, QStringLiteral("Display physical drives (disk drives)"), settings.PHYSICALDRIVES);
    m_physicalTags = AddLine(1176, settings.PHYSICALDRIVESTAGS);
    m_physicalDefault = Numbered(new QPushButton(QStringLiteral("Default..."), this), 1178);
    m_customPicture = AddCheck(1048, QStringLiteral("Use a custom picture"), settings.WINDOWS_CUSTOMPICTURE);
    m_picturePath = AddLine(1219, settings.WINDOWS_PICTUREPATH);
    m_pathLabel = AddLabel(QStringLiteral("Path to picture (BMP, JPG or PNG format)"), m_picturePath, 1189);
    m_browse = Numbered(new QPushButton(QStringLiteral("Browse..."), this), 1037);
    m_preview = new CPicturePreview(kPreviewBox, QStringLiteral("The built-in picture is used."), this);
    m_preview->setObjectName(QStringLiteral("WindowsPicturePreview"));

    auto* layout = new QGridLayout(this);
    // Column 0 is a 16-pixel indent: the checkboxes span from it, while their dependent fields
    // start in column 1, which takes all extra width.
    layout->setColumnMinimumWidth(0, 16);
    layout->setColumnStretch(1, 1);
    // Rows: 0 blending, 1 a 6-pixel gap, 2 and 3 the logical drives, 4 and 5 the physical drives,
    // 6 a gap, 7 to 10 the custom picture checkbox, its path label, the path with Browse..., and
    // the preview; row 11 takes the spare height.
    int row = 0;
    layout->addWidget(m_alphaBlending, row++, 0, 1, 3);
    layout->setRowMinimumHeight(row++, 6);
    layout->addWidget(m_logical, row++, 0, 1, 3);
    layout->addWidget(m_logicalTags, row, 1);
    layout->addWidget(m_logicalDefault, row++, 2);
    layout->addWidget(m_physical, row++, 0, 1, 3);
    layout->addWidget(m_physicalTags, row, 1);
    layout->addWidget(m_physicalDefault, row++, 2);
    layout->setRowMinimumHeight(row++, 6);
    layout->addWidget(m_customPicture, row++, 0, 1, 3);
    layout->addWidget(m_pathLabel, row++, 1, 1, 2);
    layout->addWidget(m_picturePath, row, 1);
    layout->addWidget(m_browse, row++, 2);
    layout->addWidget(m_preview, row++, 1, 1, 2, Qt::AlignLeft);
    layout->setRowStretch(row, 1);

    connect(m_logical, &QCheckBox::toggled, this, &CSelfExeWindowsDlg::UpdateEnabled);
    connect(m_physical, &QCheckBox::toggled, this, &CSelfExeWindowsDlg::UpdateEnabled);
    connect(m_customPicture, &QCheckBox::toggled, this, &CSelfExeWindowsDlg::UpdateEnabled);
    connect(m_logicalDefault, &QPushButton::clicked, this, [this] {
        ResetTags(*m_logicalTags, kMsgResetLogicalTags, selfexe_defaults::kLogicalDrivesTags.data());
    });
    connect(m_physicalDefault, &QPushButton::clicked, this, [this] {
        ResetTags(*m_physicalTags, kMsgResetPhysicalTags, selfexe_defaults::kPhysicalDrivesTags.data());
    });
    // A cancelled file dialog yields no path and leaves the field as it was.
    connect(m_browse, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> path = ChoosePictureFile(this)) {
            m_picturePath->setText(*path);
        }
    });
    // The preview gets the path as UTF-8 bytes on every edit, so it changes while the user types.
    connect(m_picturePath, &QLineEdit::textChanged, this,
            [this] { m_preview->ShowFile(m_picturePath->text().toStdString()); });
    // The field was filled before the connection above, so the starting preview is drawn here.
    m_preview->ShowFile(settings.WINDOWS_PICTUREPATH);
    UpdateEnabled();
}

void CSelfExeWindowsDlg::UpdateEnabled() {
    m_logicalTags->setEnabled(m_logical->isChecked());
    m_logicalDefault->setEnabled(m_logical->isChecked());
    m_physicalTags->setEnabled(m_physical->isChecked());
    m_physicalDefault->setEnabled(m_physical->isChecked());
    // The preview is disabled along with the path controls when no custom picture is chosen.
    for (QWidget* control : {static_cast<QWidget*>(m_pathLabel), static_cast<QWidget*>(m_picturePath),
                             static_cast<QWidget*>(m_browse), static_cast<QWidget*>(m_preview)}) {
        control->setEnabled(m_customPicture->isChecked());
    }
}

void CSelfExeWindowsDlg::ResetTags(QLineEdit& field, int question, const char* defaults) {
    // On no, the field keeps its text; on yes, the defaults replace it, and Cancel in the editor
    // still leaves the document unchanged.
    if (WidgetUserInterface(this).AskYesNo(UiTextNumber(question))) {
        field.setText(QString::fromUtf8(defaults));
    }
}

void CSelfExeWindowsDlg::keyPressEvent(QKeyEvent* event) {
    // Enter on a "Default..." button presses it rather than the editor's OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : {m_logicalDefault, m_physicalDefault}) {
            if (button->hasFocus()) {
                button->click();
                event->accept();
                return;
            }
        }
    }
    // Every other key, and Enter while neither Default... button has focus, goes to the base
    // handling.
    CSelfExePage::keyPressEvent(event);
}

// Each checkbox and field is read whether it is enabled or not.
void CSelfExeWindowsDlg::Apply(CSelfExeSettings& settings) const {
    settings.ALPHABLENDING = Flag(*m_alphaBlending);
    settings.LOGICALDRIVES = Flag(*m_logical);
    settings.LOGICALDRIVESTAGS = Text(*m_logicalTags);
    settings.PHYSICALDRIVES = Flag(*m_physical);
    settings.PHYSICALDRIVESTAGS = Text(*m_physicalTags);
    settings.WINDOWS_CUSTOMPICTURE = Flag(*m_customPicture);
    settings.WINDOWS_PICTUREPATH = Text(*m_picturePath);
}
