// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/programicons.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <algorithm>
#include <functional>

namespace ProgramIcons {

namespace {

// Every picture is drawn on a 32 x 32 grid and scaled to the size asked for.
using Drawing = std::function<void(QPainter&)>;

// Values of 100 or more lighten by that percentage. Lower values darken through darker(200 -
// lighter), so 85 becomes darker(115) and 55 becomes darker(145): the further below 100, the
// darker.
QColor Shade(const QColor& colour, int lighter) {
    return lighter >= 100 ? colour.lighter(lighter) : colour.darker(200 - lighter);
}

void Box(QPainter& p, const QRectF& r, const QColor& colour, qreal radius) {
    // The fill runs from lighter at the top edge to darker at the bottom, with a darker outline
    // still, so every boxed picture has the same look.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, Shade(colour, 130));
    fill.setColorAt(1, Shade(colour, 85));
    p.setBrush(fill);
    p.setPen(QPen(Shade(colour, 55), 1));
    p.drawRoundedRect(r, radius, radius);
}

void Led(QPainter& p, QPointF at, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The radius is in grid units, so the light scales with the rest of the picture.
    p.drawEllipse(at, 1.4, 1.4);
}

// A drive seen from the front: a flat box with a slot and a light.
void DriveBox(QPainter& p, const QColor& colour) {
    // The .5 coordinates put the 1-unit outline on pixel centres of the 32 grid, so it stays sharp
    // when drawn at 32 x 32.
    Box(p, QRectF(3.5, 10.5, 25, 12), colour, 2);
    p.setPen(QPen(Shade(colour, 60), 1));
    p.drawLine(QPointF(6, 16.5), QPointF(19, 16.5));
    Led(p, QPointF(24, 18.5), QColor(0x3C, 0xC8, 0x3C));
}

void LocalDisk(QPainter& p) {
    DriveBox(p, QColor(0xA8, 0xAE, 0xB8));
}

void PhysicalDrive(QPainter& p) {
    // A bare disk: its case from above with the platter showing.
    Box(p, QRectF(5.5, 3.5, 21, 25), QColor(0x9A, 0xA2, 0xAE), 2);
    // The gradient's centre and radius match the platter ellipse drawn below it, light at the
    // middle and darker at the rim.
    QRadialGradient platter(QPointF(16, 14), 9);
    platter.setColorAt(0, QColor(0xF4, 0xF6, 0xF8));
    platter.setColorAt(1, QColor(0xB0, 0xB8, 0xC4));
    p.setBrush(platter);
    p.setPen(QPen(QColor(0x60, 0x68, 0x74), 1));
    p.drawEllipse(QPointF(16, 14), 8.5, 8.5);
    p.setBrush(QColor(0x60, 0x68, 0x74));
    p.drawEllipse(QPointF(16, 14), 1.6, 1.6);
    p.setPen(QPen(QColor(0x40, 0x46, 0x50), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23, 25), QPointF(18.5, 16.5));
}

void RemovableDisk(QPainter& p) {
    // A memory stick: its body and the plug.
    p.save();
    p.translate(16, 16);
    // The rotation turns around the grid's centre at (16, 16); with Qt's y axis pointing down, -35
    // tilts the stick counter-clockwise.
    p.rotate(-35);
    Box(p, QRectF(-5.5, -3, 11, 17), QColor(0x3A, 0x78, 0xC8), 2);
    p.setBrush(QColor(0xD8, 0xDC, 0xE0));
    p.setPen(QPen(QColor(0x70, 0x74, 0x7C), 1));
    p.drawRect(QRectF(-3.5, -10.5, 7, 7.5));
    p.setBrush(QColor(0x70, 0x74, 0x7C));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(-2, -9, 1.5, 1.5));
    p.drawRect(QRectF(0.5, -9, 1.5, 1.5));
    p.restore();
}

void FloppyDisk(QPainter& p) {
    QPainterPath body;
    // The path cuts the top-right corner off along a diagonal from (24.5, 4.5) to (27.5, 7.5).
    body.moveTo(4.5, 4.5);
    body.lineTo(24.5, 4.5);
    body.lineTo(27.5, 7.5);
    body.lineTo(27.5, 27.5);
    body.lineTo(4.5, 27.5);
    body.closeSubpath();
    p.setBrush(QColor(0x30, 0x3A, 0x4A));
    p.setPen(QPen(QColor(0x18, 0x1E, 0x28), 1));
    p.drawPath(body);
    p.setBrush(QColor(0xC8, 0xCC, 0xD2));
    p.setPen(QPen(QColor(0x80, 0x86, 0x90), 1));
    p.drawRect(QRectF(9.5, 4.5, 12, 8));
    p.setBrush(QColor(0x30, 0x3A, 0x4A));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(17, 6, 3, 5));
    p.setBrush(QColor(0xF6, 0xF4, 0xEC));
    p.setPen(QPen(QColor(0xA0, 0xA0, 0x98), 1));
    p.drawRect(QRectF(7.5, 16.5, 17, 11));
}

void CdDvdDisk(QPainter& p) {
    // The conical gradient starts at 30 degrees and ends on the colour it began with, so the disc
    // shows no seam where the sweep closes.
    QConicalGradient shine(QPointF(16, 16), 30);
    shine.setColorAt(0, QColor(0xE8, 0xEC, 0xF4));
    shine.setColorAt(0.25, QColor(0xB8, 0xD8, 0xF0));
    shine.setColorAt(0.5, QColor(0xF0, 0xE0, 0xF4));
    shine.setColorAt(0.75, QColor(0xC8, 0xF0, 0xD8));
    shine.setColorAt(1, QColor(0xE8, 0xEC, 0xF4));
    p.setBrush(shine);
    p.setPen(QPen(QColor(0x80, 0x88, 0x94), 1));
    p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
}

void NetworkDisk(QPainter& p) {
    p.save();
    // Lifts the drive 4 units to make room below it for the line and block drawn next.
    p.translate(0, -4);
    DriveBox(p, QColor(0xA8, 0xAE, 0xB8));
    p.restore();
    p.setPen(QPen(QColor(0x30, 0x60, 0xA0), 1.6));
    p.drawLine(QPointF(16, 19), QPointF(16, 26));
    p.drawLine(QPointF(6, 26), QPointF(26, 26));
    p.setBrush(QColor(0x30, 0x60, 0xA0));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(13, 24, 6, 4));
}

void RamDisk(QPainter& p) {
    Box(p, QRectF(3.5, 9.5, 25, 13), QColor(0x2E, 0x8B, 0x57), 1);
    p.setBrush(QColor(0x20, 0x24, 0x2C));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.drawRect(QRectF(6 + i * 7.5, 12, 5.5, 6));
    }
    p.setBrush(QColor(0xE0, 0xB8, 0x40));
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(5 + i * 3, 22.5, 1.6, 3));
    }
}

void UnknownDisk(QPainter& p) {
    DriveBox(p, QColor(0xB8, 0xB0, 0xA8));
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x50, 0x40, 0x30));
    p.drawText(QRectF(6, 10, 14, 12), Qt::AlignCenter, QStringLiteral("?"));
}

void Partition(QPainter& p) {
    p.setPen(QPen(QColor(0x50, 0x58, 0x68), 1));
    p.setBrush(QColor(0xC8, 0xD0, 0xDC));
    p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
    p.setBrush(QColor(0x3A, 0x78, 0xC8));
    // Pie angles are in sixteenths of a degree. Starting at 90 degrees (the top) and sweeping -120
    // degrees clockwise fills a third of the disc.
    p.drawPie(QRectF(3.5, 3.5, 25, 25), 90 * 16, -120 * 16);
}

// A sheet of paper with a folded corner.
void Document(QPainter& p, const QColor& band) {
    QPainterPath sheet;
    sheet.moveTo(7.5, 3.5);
    sheet.lineTo(19.5, 3.5);
    sheet.lineTo(25.5, 9.5);
    sheet.lineTo(25.5, 28.5);
    sheet.lineTo(7.5, 28.5);
    sheet.closeSubpath();
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x70, 0x78, 0x84), 1));
    p.drawPath(sheet);
    p.setBrush(QColor(0xDC, 0xE0, 0xE6));
    QPainterPath fold;
    fold.moveTo(19.5, 3.5);
    fold.lineTo(19.5, 9.5);
    fold.lineTo(25.5, 9.5);
    fold.closeSubpath();
    p.drawPath(fold);
    // A default QColor is invalid, so passing one leaves the sheet without a band. The band's
    // rectangle is the same one Stamp centres its text in.
    if (band.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRect(QRectF(8, 19, 17, 7));
    }
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The shaft's unit direction. The max with 1.0 avoids a division by zero when from equals to.
    const QPointF direction = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF normal(-direction.y(), direction.x());
    QPainterPath head;
    head.moveTo(to + direction * 3);
    // The tip lies 3 units past `to` and the base 2 units before it, 8 units wide across the
    // shaft, so the head covers the round cap. From (5, 6) to (20, 6), direction is (1, 0) and
    // normal is (0, 1), giving the points (23, 6), (18, 10) and (18, 2).
    head.lineTo(to - direction * 2 + normal * 4);
    head.lineTo(to - direction * 2 - normal * 4);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

const QColor kArrowGreen(0x2E, 0x9A, 0x3C);

// The panels' pictures: a drive becoming a file, a file becoming a drive,
// the arrow above them pointing from the one to the other.
void DriveAt(QPainter& p, qreal x, qreal y) {
    p.save();
    p.translate(x, y);
    // Because the scale follows the first translation, (x, y) stays the picture's top-left corner.
    // The -8 is applied in scaled units, so the drive box, whose top is at 10.5, lands (10.5 - 8)
    // * 0.72 = 1.8 units below y.
    p.scale(0.72, 0.72);
    p.translate(0, -8);
    LocalDisk(p);
    p.restore();
}

void DocumentAt(QPainter& p, qreal x, qreal y) {
    p.save();
    p.translate(x, y);
    p.scale(0.68, 0.68);
    Document(p, QColor(0x3A, 0x78, 0xC8));
    p.restore();
}

void ReadPanel(QPainter& p) {
    DriveAt(p, 0, 14);
    DocumentAt(p, 12, 8);
    // The arrow runs left to right at y = 6, above both pictures; WritePanel swaps the two
    // pictures and draws the arrow in another colour.
    Arrow(p, QPointF(5, 6), QPointF(20, 6), kArrowGreen);
}

void WritePanel(QPainter& p) {
    DocumentAt(p, -3, 8);
    DriveAt(p, 11, 14);
    Arrow(p, QPointF(7, 6), QPointF(22, 6), QColor(0xC8, 0x5A, 0x1E));
}

void Information(QPainter& p) {
    QRadialGradient fill(QPointF(13, 11), 16);
    fill.setColorAt(0, QColor(0x6A, 0xA8, 0xF0));
    fill.setColorAt(1, QColor(0x1E, 0x5A, 0xB4));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x14, 0x40, 0x80), 1));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.3, 2.3);
    p.drawRoundedRect(QRectF(13.8, 13.5, 4.4, 11), 1, 1);
}

void ProgramPicture(QPainter& p) {
    p.save();
    p.translate(1, 4);
    p.scale(0.8, 0.8);
    PhysicalDrive(p);
    p.restore();
    p.save();
    p.translate(13, 12);
    p.scale(0.55, 0.55);
    Document(p, QColor(0x3A, 0x78, 0xC8));
    p.restore();
}

void Stamp(QPainter& p, const QString& text, const QColor& colour) {
    QFont font;
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour == Qt::white ? QColor(Qt::white) : colour);
    // The text is centred in Document's band rectangle at 6 units on the 32 grid, so it scales
    // with the icon.
    p.drawText(QRectF(8, 19, 17, 7), Qt::AlignCenter, text);
}

// A picture's greyed and normal numbers map to the same drawing, and GreyedNumber decides which
// form is greyed. An unknown number gives an empty Drawing, which Icon turns into a null QIcon.
Drawing DrawingFor(int number) {
    switch (number) {
    case kProgram:
        return ProgramPicture;
    case kRawImage:
        return [](QPainter& p) {
            Document(p, QColor(0x90, 0x96, 0xA0));
            Stamp(p, QStringLiteral("IMG"), Qt::white);
        };
    case kUncompressedImage:
        return [](QPainter& p) {
            Document(p, QColor(0x3A, 0x78, 0xC8));
            Stamp(p, QStringLiteral("IFU"), Qt::white);
        };
    case kCompressedImage:
        return [](QPainter& p) {
            Document(p, QColor(0x2E, 0x9A, 0x3C));
            Stamp(p, QStringLiteral("IFC"), Qt::white);
        };
    case kSelfExtractingImage:
        return [](QPainter& p) {
            Document(p, QColor(0xC8, 0x5A, 0x1E));
            Stamp(p, QStringLiteral("EXE"), Qt::white);
        };
    case kUnknownDisk:
        return UnknownDisk;
    case kCdDvdDisk:
        return CdDvdDisk;
    case kLocalDisk:
        return LocalDisk;
    case kFloppyDisk:
        return FloppyDisk;
    case kNetworkDisk:
        return NetworkDisk;
    case kPhysicalDrive:
        return PhysicalDrive;
    case kRamDisk:
        return RamDisk;
    case kRemovableDisk:
        return RemovableDisk;
    case kPartition:
        return Partition;
    case kReadPanelActive:
    case kReadPanelInactive:
        return ReadPanel;
    case kWritePanelActive:
    case kWritePanelInactive:
        return WritePanel;
    // The read and write disk numbers reuse the two panel pictures.
    case kReadDisk:
    case kReadDiskDisabled:
        return ReadPanel;
    case kWriteDisk:
    case kWriteDiskDisabled:
        return WritePanel;
    case kInformation:
    case kInformationDisabled:
        return Information;
    default:
        return Drawing();
    }
}

// Numbers that stand for the greyed form of a picture.
bool GreyedNumber(int number) {
    return number == kReadPanelInactive || number == kWritePanelInactive || number == kInformationDisabled ||
           number == kWriteDiskDisabled || number == kReadDiskDisabled;
}

QImage Greyed(const QImage& image) {
    // Converts to non-premultiplied ARGB32 so the loop can change alpha without rescaling the
    // colour channels.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Moves every grey level into 128 to 255 and keeps 3/5 of the alpha. An opaque black
            // pixel becomes level 128 with alpha 153, and a fully transparent pixel stays
            // transparent.
            const int level = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(level, level, level, qAlpha(line[x]) * 3 / 5);
        }
    }
    return grey;
}

class PaintedIconEngine final : public QIconEngine {
public:
    PaintedIconEngine(Drawing drawing, bool greyed) : m_drawing(std::move(drawing)), m_greyed(greyed) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Draws at device pixels, for example 32 x 32 for a 16 x 16 rectangle at ratio 2. It then
        // marks the pixmap with that ratio, so it is drawn at the logical size and stays sharp.
        const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(rect.size() * scale, mode, state);
        picture.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, picture);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's memory is not cleared, so the image is filled with transparency before
        // drawing.
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Maps the 32 x 32 grid onto the requested size; a size that is not square stretches
            // the picture.
            p.scale(size.width() / 32.0, size.height() / 32.0);
            m_drawing(p);
        }
        // A greyed picture number and Qt's disabled mode both give the greyed image; the icon's
        // state is not looked at.
        if (m_greyed || mode == QIcon::Disabled) {
            image = Greyed(image);
        }
        return QPixmap::fromImage(image);
    }

    // The copy gets its own engine holding the same drawing function and greyed flag.
    QIconEngine* clone() const override { return new PaintedIconEngine(m_drawing, m_greyed); }

private:
    Drawing m_drawing;
    bool m_greyed;
};

} // namespace

QIcon Icon(int number) {
    Drawing drawing = DrawingFor(number);
    if (!drawing) {
        return QIcon();
    }
    // QIcon takes ownership of the engine.
    return QIcon(new PaintedIconEngine(std::move(drawing), GreyedNumber(number)));
}

QList<QIcon> DriveTypeIcons() {
    // Pictures in this list are referred to by their position, so index 0 is the local disk and
    // index 7 the physical drive. A CMyComboBoxEx given this list through SetImageList takes those
    // numbers as item images.
    return {Icon(kLocalDisk),  Icon(kNetworkDisk),   Icon(kCdDvdDisk),   Icon(kRamDisk),
            Icon(kFloppyDisk), Icon(kRemovableDisk), Icon(kUnknownDisk), Icon(kPhysicalDrive)};
}

} // namespace ProgramIcons
