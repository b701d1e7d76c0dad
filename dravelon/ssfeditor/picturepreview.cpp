// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/picturepreview.h"

#include "core/image/embeddedsettings.h"
#include "core/picture/pictureimage.h"

#include <QPixmap>

// Four pixels are added to the box for the frame. The label starts with the empty text.
CPicturePreview::CPicturePreview(QSize box, const QString& emptyText, QWidget* parent)
    : QLabel(parent), m_box(box), m_emptyText(emptyText) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(box + QSize(4, 4));
    setText(emptyText);
}

// Converts the picture to 32 bits per pixel: one byte looks up the color table, three bytes are
// blue, green, red, and four bytes also carry alpha only when HasAlpha.
QImage CPicturePreview::ToImage(const CPictureImage& picture) {
    if (picture.IsEmpty()) {
        return {};
    }
    const int width = static_cast<int>(picture.Width());
    const int height = static_cast<int>(picture.Height());
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto pixels = picture.Pixels();
    const auto colors = picture.ColorTable();
    const unsigned bytes = picture.BitsPerPixel() / 8;
    for (int y = 0; y < height; ++y) {
        // The picture keeps its bottom row first.
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(height - 1 - y) * picture.Stride();
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * bytes;
            if (bytes == 1) {
                const PictureColor& c = colors[p[0]];
                out[x] = qRgb(c.red, c.green, c.blue);
            } else if (bytes == 3 || !picture.HasAlpha()) {
                out[x] = qRgb(p[2], p[1], p[0]);
            } else {
                out[x] = qRgba(p[2], p[1], p[0], p[3]);
            }
        }
    }
    return image;
}

void CPicturePreview::ShowFile(const std::string& path) {
    // Cleared first, so a failed load never leaves the previous picture showing.
    m_hasPicture = false;
    setPixmap(QPixmap());
    if (path.empty()) {
        setText(m_emptyText);
        return;
    }
    CPictureImage picture;
    if (!picture.LoadFromFile(path, PictureTypeFromPath(path))) {
        // The load error takes the place of the picture.
        setText(QString::fromStdString(picture.ErrorText()));
        return;
    }
    const QImage image = ToImage(picture);
    // Scaled to fit the box keeping the aspect ratio: 800×600 into a 200×200 box becomes 200×150.
    setPixmap(QPixmap::fromImage(image.scaled(m_box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_hasPicture = true;
}
