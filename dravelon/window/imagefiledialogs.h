// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>

#include <cstdint>
#include <string>

class QLabel;
class QPlainTextEdit;
class UserInterface;

// "Open Image File": the image files of the program (raw images too, or not),
// with a field below the files that shows the description of the image file
// under the cursor.
class COpenImageDialog final : public QFileDialog {
    Q_OBJECT

public:
    COpenImageDialog(QWidget* parent, bool allowRaw);

    // The filters, each a shown text with its pattern.
    static QStringList Filters(bool allowRaw);
    // Fills the description field for the file at `path` (empty for anything
    // that is not an image file with sections).
    void ShowDescriptionOf(const QString& path);
    QString ShownDescription() const;

private:
    QPlainTextEdit* m_description;
};

// "Save Image File": the four kinds of image file, with a details box below
// that explains the kind the chosen filter creates.
class CSaveImageDialog final : public QFileDialog {
    Q_OBJECT

public:
    // `filterIndex` (1-4) is preselected.
    CSaveImageDialog(QWidget* parent, std::uint32_t filterIndex);

    static QStringList Filters();
    // The chosen filter, 1 to 4.
    std::uint32_t FilterIndex() const;
    QString DetailsText() const;

private:
    void ShowDetails(const QString& filter);

    QLabel* m_icon;
    QLabel* m_details;
};

// Runs "Open Image File" and reads the chosen file's facts: 0 with `path`; 2
// when cancelled; -1 (open), -2 (facts) or -3 (close) after showing the image
// file's error text.
int RunOpenImageDialog(QWidget* parent, UserInterface& ui, bool allowRaw, std::string& path);

// Runs "Save Image File": 0 with `path`; 2 when cancelled; with `replaceCheck`
// -1 when the chosen file is read-only and -2 when the user declined to
// replace it. The chosen filter is kept in `lastFileExt`.
int RunSaveImageDialog(QWidget* parent, UserInterface& ui, bool replaceCheck, std::uint32_t& lastFileExt,
                       std::string& path);
