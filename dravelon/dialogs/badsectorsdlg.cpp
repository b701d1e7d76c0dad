// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/badsectorsdlg.h"

#include "core/errors/messageid.h"
#include "core/frontend/uitext.h"
#include "dravelon/dialogs/dialogmessages.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/ui/mylistctrl.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The size the dialog was designed at, in pixels; its columns grow with it.
constexpr int kDesignWidth = 416;
constexpr int kDesignHeight = 366;

} // namespace

// Builds a "Details" group with the summary above the list, then the buttons. It adds one row per
// sector with numeric sort keys and sorts the list by sector. Last, it installs the default file
// chooser.
CBadSectorsDlg::CBadSectorsDlg(const BadSectorList& list, QWidget* parent) : CMyDialog(parent) {
    setObjectName(ControlName(246));
    setWindowTitle(QString::fromStdString(UiText(Msg::BadSectorsTitle)));
    setSizeGripEnabled(true);

    auto* group = Numbered(new QGroupBox(QStringLiteral("Details"), this), 1133);
    m_summary = Numbered(new QLabel(QString::fromStdString(list.Summary()), group), 1132);
    m_summary->setWordWrap(true);
    m_list = Numbered(new CMyListCtrl(group), 1130);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_summary);
    // The stretch factor of 1 gives any extra height to the list, so the summary keeps only the
    // height it needs.
    groupLayout->addWidget(m_list, 1);

    auto* saveAs = Numbered(new QPushButton(QStringLiteral("Save As..."), this), 1188);
    auto* ok = Numbered(new QPushButton(QStringLiteral("OK"), this), 1);
    ok->setDefault(true);
    connect(saveAs, &QPushButton::clicked, this, &CBadSectorsDlg::SaveAs);
    // Only OK closes the dialog; "Save As..." leaves it open whether or not the save works.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveAs);
    // The stretch pushes "Save As..." to the left edge and OK to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    // InitDialog later divides the current size by these design sizes to get the factors that
    // widen the columns.
    resize(kDesignWidth, kDesignHeight);
    // Both column titles come from one tab-separated message. QStringList::value returns an empty
    // string past the end, so a message without a tab leaves the second column untitled instead of
    // failing.
    const QStringList titles =
        QString::fromStdString(UiText(Msg::BadSectorsColumns)).split(QLatin1Char('\t'));
    m_list->AddColumn(titles.value(0), kSectorColumnWidth, CMyListCtrl::SortKind::Number);
    m_list->AddColumn(titles.value(1), kOffsetColumnWidth, CMyListCtrl::SortKind::Number, 100);
    // Each cell shows text, but each cell also gets the raw number as its sort key. Sorting by
    // text would be wrong: the grouped text of 1000 starts with "1", so it would sort before 999.
    for (const std::uint64_t sector : list.Sectors()) {
        const int row = m_list->AddRow({QString::fromStdString(CValueFormatter::Grouped(sector)),
                                        QString::fromStdString(list.OffsetText(sector))});
        m_list->SetSortKey(row, 0, sector);
        m_list->SetSortKey(row, 1, list.Offset(sector));
    }
    // The list opens in ascending sector order, whatever order Sectors() returns.
    m_list->SortBy(0, Qt::AscendingOrder);

    // This is the default chooser, which tests may replace. It returns the first selected path, or
    // an empty string when the user cancels.
    chooseFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Save Displayed List Entries"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Text Files (*.txt)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        // The question before replacing a file is the dialog's own below.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // The check for an empty selection comes first because calling front() on an empty list is
        // undefined.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front()
                   : QString();
    };
}

// The base class initialises first. Then the size factors are taken from the size the dialog has
// now. For example, a dialog 624 pixels wide gives a width factor of 1.5, so the sector column
// becomes 150 × 1.5 = 225.
void CBadSectorsDlg::InitDialog() {
    CMyDialog::InitDialog();
    SetSizeFactors(static_cast<double>(width()) / kDesignWidth,
                   static_cast<double>(height()) / kDesignHeight);
    m_list->ApplyGridLines();
    // Only the sector column is scaled. The offset column is widened below only by the width its
    // text needs.
    m_list->setColumnWidth(0, static_cast<int>(kSectorColumnWidth * WidthFactor()));
    // The offsets are shown whole: with a font wider than the one the dialog
    // was laid out for, the offset column and the dialog grow by what it lacks.
    const int lacking = m_list->ContentWidth(1) - m_list->columnWidth(1);
    // Example: offsets need 220 pixels but the column is 193 wide. That leaves 27 lacking, so the
    // column becomes 220 and the dialog grows 27 pixels wider. When the column is already wide
    // enough, nothing changes.
    if (lacking > 0) {
        m_list->setColumnWidth(1, m_list->columnWidth(1) + lacking);
        resize(width() + lacking, height());
    }
}

// The summary text is read back from the label, so it is exactly what the dialog shows.
QString CBadSectorsDlg::SummaryText() const {
    return m_summary->text();
}

// A missing chooser counts as a cancel. SaveTo's result is ignored here because SaveTo has already
// told the user about any failure.
void CBadSectorsDlg::SaveAs() {
    const QString path = chooseFile ? chooseFile() : QString();
    if (!path.isEmpty()) {
        SaveTo(path);
    }
}

// The checks run in a fixed order: is there an existing file, can it be written, will the user
// replace it. Only after all three does the write start, so nothing is touched after a refusal.
bool CBadSectorsDlg::SaveTo(const QString& path) {
    WidgetUserInterface ui(this);
    const std::string name = path.toStdString();
    const QFileInfo existing(path);
    // A path that does not exist yet skips both questions and is created.
    if (existing.exists()) {
        if (!existing.isWritable()) {
            ui.ShowMessage(UiText(Msg::ReadOnlyFile, name), MessageIcon::None);
            return false;
        }
        if (!ui.AskYesNo(UiText(Msg::ReplaceFile, name))) {
            return false;
        }
    }
    QFile file(path);
    // The list's exported text is written as UTF-8. Text mode turns line ends into the platform's
    // own form when writing.
    const QByteArray text = m_list->ExportText().toUtf8();
    // Truncate stops the tail of a longer old file from remaining. A short write and a failed
    // flush both count as failures.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write(text) != text.size() || !file.flush()) {
        ui.ShowMessage(UiText(Msg::WriteToFailed, name), MessageIcon::None);
        return false;
    }
    return true;
}
