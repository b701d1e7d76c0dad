// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QLabel>
#include <QSize>

#include <string>

class CPictureImage;

// A picture file as the wizard will draw it: decoded by the same code the stub
// uses, with the type the file's name gives (as building the self-extracting
// file takes it), scaled into a box of the wizard's proportions. A file that
// would not load shows the reason instead, which is what the stub would stop
// with.
class CPicturePreview final : public QLabel {
    Q_OBJECT

public:
    // `box`: the largest size the picture is drawn at, keeping its proportions.
    CPicturePreview(QSize box, const QString& emptyText, QWidget* parent = nullptr);

    // Shows the picture at `path`; an empty path shows the empty text.
    void ShowFile(const std::string& path);
    // What the last ShowFile found: true when a picture is shown.
    bool HasPicture() const { return m_hasPicture; }

    // A decoded picture as an image (rows top-down); a null image for an
    // empty picture.
    static QImage ToImage(const CPictureImage& picture);

private:
    QSize m_box;
    QString m_emptyText;
    bool m_hasPicture = false;
};
