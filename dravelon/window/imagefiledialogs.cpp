// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/imagefiledialogs.h"

#include "core/download/imagefiletexts.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/programicons.h"
#include "platform/filesystem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// The extension a filter's pattern names ("*.ifc" gives "ifc"); empty for
// patterns of several or of all files.
QString ExtensionOf(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString patterns = filter.mid(open + 1).chopped(1);
    if (patterns.contains(QLatin1Char(';')) || !patterns.startsWith(QStringLiteral("*."))) {
        return QString();
    }
    const QString extension = patterns.mid(2);
    return extension == QStringLiteral("*") ? QString() : extension;
}

// Qt shows a filter's patterns from the text in its parentheses, so each
// filter is written as its text with its pattern in them.
QString Filter(const char* text, const char* pattern) {
    // Any trailing " (…)" in the text is cut off before the patterns are put back in parentheses,
    // so the list is never doubled; for example Filter("Compressed Image File (*.ifc)", "*.ifc")
    // still gives "Compressed Image File (*.ifc)".
    QString shown = QString::fromUtf8(text);
    const qsizetype open = shown.lastIndexOf(QStringLiteral(" ("));
    if (open >= 0) {
        shown.truncate(open);
    }
    QString patterns = QString::fromUtf8(pattern);
    // Qt expects the patterns inside the parentheses to be separated by spaces, so the ';'
    // separators become spaces: "*.ifu;*.ifc" is shown as "(*.ifu *.ifc)".
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return shown + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

void CommonSetUp(QFileDialog& dialog) {
    // AddBelow needs the dialog's own Qt grid layout, which only the widget-based dialog has.
    // Clearing ReadOnly lets the user create folders in it. The "ifu" default suffix is what the
    // open dialog keeps, while the save dialog replaces it through ShowDetails.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDefaultSuffix(QStringLiteral("ifu"));
    dialog.setSizeGripEnabled(true);
}

// Below the dialog's own controls: a row spanning its width.
void AddBelow(QFileDialog& dialog, QWidget* widget) {
    // When the layout is not a grid, the widget stays a child of the dialog but is never placed.
    // Using rowCount() as the row appends a new row under the last one, and the column span covers
    // the full width.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

} // namespace

COpenImageDialog::COpenImageDialog(QWidget* parent, bool allowRaw) : QFileDialog(parent) {
    setObjectName(QStringLiteral("OpenImageFile"));
    CommonSetUp(*this);
    setWindowTitle(QStringLiteral("Open Image File"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(Filters(allowRaw));

    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Description:"), box);
    m_description = Numbered(new QPlainTextEdit(box), 1096);
    m_description->setReadOnly(true);
    // The height is three text lines plus a 10-pixel margin.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 10);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(label);
    row->addWidget(m_description, 1);
    AddBelow(*this, box);
    // currentChanged fires as the highlighted entry moves, so the description follows the cursor
    // before anything is accepted.
    connect(this, &QFileDialog::currentChanged, this, &COpenImageDialog::ShowDescriptionOf);
}

QStringList COpenImageDialog::Filters(bool allowRaw) {
    QStringList filters;
    for (const FileFilter& filter : OpenImageFileFilters(allowRaw)) {
        filters << Filter(filter.shown.c_str(), filter.patterns.c_str());
    }
    return filters;
}

void COpenImageDialog::ShowDescriptionOf(const QString& path) {
    // The field is cleared first, so a folder, a missing file or a raw image leaves it empty
    // instead of keeping the previous file's text.
    m_description->clear();
    const std::string file = path.toStdString();
    if (!platform::IsRegularFile(file)) {
        return;
    }
    CImageFile image;
    image.SetFileName(file);
    if (image.Kind() == kImageRaw) {
        return;
    }
    // CloseFile runs even when opening or reading failed. The description is shown only when
    // opening, reading and closing all succeed, and the kind is checked again after the facts have
    // been read.
    const bool read = image.OpenFile(platform::File::ReadAccess) == 0 && image.ReadInfo() == 0;
    const bool closed = image.CloseFile() == 0;
    if (read && closed && image.Kind() != kImageRaw) {
        m_description->setPlainText(QString::fromStdString(image.FileInfo().Description));
    }
}

QString COpenImageDialog::ShownDescription() const {
    return m_description->toPlainText();
}

CSaveImageDialog::CSaveImageDialog(QWidget* parent, std::uint32_t filterIndex) : QFileDialog(parent) {
    setObjectName(QStringLiteral("SaveImageFile"));
    CommonSetUp(*this);
    setWindowTitle(QStringLiteral("Save Image File"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The replacement question is the program's own, after OK.
    setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = Filters();
    setNameFilters(filters);

    auto* group = Numbered(new QGroupBox(QStringLiteral("Details"), this), 1195);
    auto* row = new QHBoxLayout(group);
    m_icon = Numbered(new QLabel(group), 1193);
    m_details = Numbered(new QLabel(group), 1194);
    m_details->setWordWrap(true);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_details, 1);
    AddBelow(*this, group);

    // The stored index is clamped to 1..4 and then made 0-based, which keeps filters[index] in
    // range. For example, 0 gives 0, 2 gives 1 and 7 gives 3.
    const int index = static_cast<int>(std::clamp<std::uint32_t>(filterIndex, 1, 4)) - 1;
    selectNameFilter(filters[index]);
    // This is called directly because the connection below does not exist yet. It makes the
    // details and the default suffix match the preselected filter.
    ShowDetails(filters[index]);
    connect(this, &QFileDialog::filterSelected, this, &CSaveImageDialog::ShowDetails);
}

QStringList CSaveImageDialog::Filters() {
    // The order is fixed: a filter's position plus one is the number FilterIndex returns and
    // RunSaveImageDialog keeps, and the position itself indexes kKinds in ShowDetails.
    return {Filter("Uncompressed Image File (*.ifu)", "*.ifu"),
            Filter("Compressed Image File (*.ifc)", "*.ifc"),
            Filter("Self-Extracting Image File (*.exe)", "*.exe"), Filter("Raw Image File (*.img)", "*.img")};
}

std::uint32_t CSaveImageDialog::FilterIndex() const {
    const qsizetype index = Filters().indexOf(selectedNameFilter());
    // A selected filter that is not among these texts (indexOf gives -1) counts as 1.
    return index < 0 ? 1 : static_cast<std::uint32_t>(index + 1);
}

QString CSaveImageDialog::DetailsText() const {
    return m_details->text();
}

void CSaveImageDialog::ShowDetails(const QString& filter) {
    struct Kind {
        int icon;
        const char* text;
    };
    static const Kind kKinds[] = {
        {ProgramIcons::kUncompressedImage,
         "Create an uncompressed image file. The image file will only be readable by this application."},
        {ProgramIcons::kCompressedImage,
         "Create a compressed image file. The image file will only be readable by this application."},
        {ProgramIcons::kSelfExtractingImage,
         "Create a self-extracting image file. You will also need to specify a settings file (.SSF)."},
        {ProgramIcons::kRawImage,
         "Create a raw image file. The image file will be readable by other applications."},
    };
    // A filter that is not found falls back to the first kind, the uncompressed image.
    const qsizetype index = std::max<qsizetype>(0, Filters().indexOf(filter));
    const Kind& kind = kKinds[index];
    // The icon is twice the text height and is rendered at the screen's device pixel ratio.
    const int pixels = m_details->fontMetrics().height() * 2;
    m_icon->setPixmap(ProgramIcons::Icon(kind.icon).pixmap(QSize(pixels, pixels), devicePixelRatioF()));
    m_details->setText(QString::fromUtf8(kind.text));
    // A name typed without an extension gets the chosen kind's.
    setDefaultSuffix(ExtensionOf(filter));
}

int RunOpenImageDialog(QWidget* parent, UserInterface& ui, bool allowRaw, std::string& path) {
    COpenImageDialog dialog(parent, allowRaw);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return 2;
    }
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    CImageFile image;
    image.SetFileName(chosen);
    // On every non-zero return `path` keeps its previous value. The chosen file is opened and read
    // once more here so that an unreadable file is refused before it is handed back.
    if (image.OpenFile(platform::File::ReadAccess) != 0) {
        ui.ShowMessage(image.Error().Text, MessageIcon::None);
        return -1;
    }
    if (image.ReadInfo() != 0) {
        ui.ShowMessage(image.Error().Text, MessageIcon::None);
        // The close result is ignored here, because -2 already reports the read failure.
        image.CloseFile();
        return -2;
    }
    if (image.CloseFile() != 0) {
        ui.ShowMessage(image.Error().Text, MessageIcon::None);
        return -3;
    }
    path = chosen;
    return 0;
}

int RunSaveImageDialog(QWidget* parent, UserInterface& ui, bool replaceCheck, std::uint32_t& lastFileExt,
                       std::string& path) {
    CSaveImageDialog dialog(parent, lastFileExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return 2;
    }
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    // The checks run only when the chosen file exists. Read-only is tested first, so no
    // replacement question is asked for a file that cannot be replaced.
    if (replaceCheck && platform::PathExists(chosen)) {
        if (platform::IsReadOnlyFile(chosen)) {
            ui.ShowMessage(UiText(Msg::ReadOnlyFile, chosen), MessageIcon::None);
            return -1;
        }
        if (!ui.AskYesNo(UiText(Msg::ReplaceFile, chosen))) {
            return -2;
        }
    }
    // lastFileExt changes only on success, so a cancel or a refusal keeps the previous filter for
    // the next time.
    lastFileExt = dialog.FilterIndex();
    path = chosen;
    return 0;
}
