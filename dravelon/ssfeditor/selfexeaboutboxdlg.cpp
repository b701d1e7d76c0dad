// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexeaboutboxdlg.h"

#include "core/settings/selfexesettings.h"
#include "dravelon/ssfeditor/picturefiledialog.h"
#include "dravelon/ssfeditor/picturepreview.h"
#include "dravelon/ui/controlid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The about picture is drawn into a frame of 200 x 119 pixels.
constexpr QSize kPreviewBox(100, 60);

} // namespace

// Each field starts from its setting; the fields are made before the layout so that the pair
// helper below can place them by pointer.
CSelfExeAboutBoxDlg::CSelfExeAboutBoxDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(151, QStringLiteral("About Box"),
                   QStringLiteral("Settings for the content of the about box"), parent) {
    // AddLine remembers the stored text beside the shown one, so Apply gives back the setting
    // unchanged when its field was not edited.
    m_productName = AddLine(1020, settings.PRODUCTNAME);
    m_productVersion = AddLine(1025, settings.PRODUCTVERSION);
    m_releaseDate = AddLine(1024, settings.RELEASEDATE);
    m_websiteText = AddLine(1023, settings.WEBSITETEXT);
    m_websiteUrl = AddLine(1026, settings.WEBSITEURL);
    m_windowTitle = AddLine(1030, settings.WINDOWTITLE);
    m_text = AddText(1033, settings.ABOUTBOX_WINDOWTEXT);
    m_picturePath = AddLine(1021, settings.ABOUTBOX_PICTUREPATH);
    auto* browse = Numbered(new QPushButton(QStringLiteral("Browse..."), this), 1037);
    // With an empty path the preview shows the built-in logo text, which matches Apply clearing
    // the custom-picture flag for an empty path.
    m_preview = new CPicturePreview(kPreviewBox, QStringLiteral("Built-in logo"), this);
    m_preview->setObjectName(QStringLiteral("AboutPicturePreview"));

    auto* layout = new QGridLayout(this);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    int row = 0;
    // Puts the two labels on one row and their fields on the next, so each call moves down two
    // rows. The three calls fill rows 0 to 5, the window text's label takes row 6 and the text
    // itself row 7.
    const auto pair = [&](const QString& leftText, QLineEdit* left, const QString& rightText,
                          QLineEdit* right) {
        layout->addWidget(AddLabel(leftText, left), row, 0);
        layout->addWidget(AddLabel(rightText, right), row++, 1);
        layout->addWidget(left, row, 0);
        layout->addWidget(right, row++, 1);
    };
    pair(QStringLiteral("Product name"), m_productName, QStringLiteral("Product version"), m_productVersion);
    pair(QStringLiteral("Release date"), m_releaseDate, QStringLiteral("Window title"), m_windowTitle);
    pair(QStringLiteral("Website text"), m_websiteText, QStringLiteral("Website URL"), m_websiteUrl);
    layout->addWidget(AddLabel(QStringLiteral("Window text"), m_text), row++, 0, 1, 2);
    layout->addWidget(m_text, row, 0, 1, 2);
    // Only the window text's row stretches, so any extra height goes to the text.
    layout->setRowStretch(row++, 1);
    layout->addWidget(
        AddLabel(QStringLiteral("Path to logo picture (BMP, JPG or PNG format)"), m_picturePath), row++, 0, 1,
        2);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_picturePath, 1);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow, row++, 0, 1, 2);
    layout->addWidget(m_preview, row++, 0, 1, 2, Qt::AlignLeft);

    // Browse only writes the chosen path into the field, and the field's change signal then
    // refreshes the preview; a cancelled choice leaves the field as it was.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> path = ChoosePictureFile(this)) {
            m_picturePath->setText(*path);
        }
    });
    // Every edit of the path, each keystroke included, loads the file again for the preview.
    connect(m_picturePath, &QLineEdit::textChanged, this,
            [this] { m_preview->ShowFile(m_picturePath->text().toStdString()); });
    // The path field was filled before this connection existed, so no change signal came for it
    // and the first preview is shown here.
    m_preview->ShowFile(settings.ABOUTBOX_PICTUREPATH);
}

void CSelfExeAboutBoxDlg::Apply(CSelfExeSettings& settings) const {
    settings.PRODUCTNAME = Text(*m_productName);
    settings.PRODUCTVERSION = Text(*m_productVersion);
    settings.RELEASEDATE = Text(*m_releaseDate);
    settings.WEBSITETEXT = Text(*m_websiteText);
    settings.WEBSITEURL = Text(*m_websiteUrl);
    settings.WINDOWTITLE = Text(*m_windowTitle);
    settings.ABOUTBOX_WINDOWTEXT = Text(*m_text);
    settings.ABOUTBOX_PICTUREPATH = Text(*m_picturePath);
    // The about box has no box of its own for the custom picture: a path is one.
    settings.ABOUTBOX_CUSTOMPICTURE = settings.ABOUTBOX_PICTUREPATH.empty() ? 0 : 1;
}
