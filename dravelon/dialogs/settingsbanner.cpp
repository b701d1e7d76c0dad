// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/settingsbanner.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Returns a copy of base with the given pixel size and weight; base is untouched.
QFont SizedFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

// parent must be non-null, since its font is read below. All three widgets are Qt children of
// parent or of the frame.
SettingsBanner::SettingsBanner(QWidget* parent) {
    frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("Banner"));
    frame->setMinimumHeight(kMinimumHeight);
    // The Minimum vertical policy lets the frame grow past kMinimumHeight when the labels wrap,
    // but never shrink below it.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Without automatic background filling, the Window colour set below would not be painted.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(0x60, 0x60, 0x80));
    palette.setColor(QPalette::WindowText, Qt::white);
    frame->setPalette(palette);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    title = new QLabel(frame);
    title->setObjectName(QStringLiteral("BannerTitle"));
    // Both fonts derive from the parent's font: a 13-pixel bold title and a 12-pixel regular
    // description.
    title->setFont(SizedFont(parent->font(), 13, true));
    title->setWordWrap(true);
    description = new QLabel(frame);
    description->setObjectName(QStringLiteral("BannerDescription"));
    description->setFont(SizedFont(parent->font(), 12, false));
    description->setWordWrap(true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addStretch(1);
}
