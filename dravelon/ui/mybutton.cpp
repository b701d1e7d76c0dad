// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/mybutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

constexpr int kCaptionGap = 4; // between the icon and the caption below it

} // namespace

CMyButton::CMyButton(QWidget* parent) : QPushButton(parent) {
    // The hover attribute repaints the button on enter and leave, so the Hot icon chosen in
    // CurrentState comes and goes with the pointer.
    setAttribute(Qt::WA_Hover);
}

CMyButton::CMyButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAttribute(Qt::WA_Hover);
}

void CMyButton::SetIcon(State state, const QIcon& icon) {
    m_icons[static_cast<int>(state)] = icon;
    // An icon change can change the size hint, so the layout is told to ask for it again.
    updateGeometry();
    update();
}

void CMyButton::SetIconPlacement(Placement placement, int topMargin) {
    m_placement = placement;
    m_topMargin = topMargin;
    updateGeometry();
    update();
}

void CMyButton::SetIconPixels(int pixels) {
    m_iconPixels = pixels;
    updateGeometry();
    update();
}

// The order sets priority: disabled beats pressed, pressed beats hover, and hover beats default.
// StylusHot is never returned here, so its icon is reached only through IconFor.
CMyButton::State CMyButton::CurrentState() const {
    if (!isEnabled()) {
        return State::Disabled;
    }
    if (isDown()) {
        return State::Pressed;
    }
    if (underMouse()) {
        return State::Hot;
    }
    if (isDefault()) {
        return State::Default;
    }
    return State::Normal;
}

QIcon CMyButton::IconFor(State state) const {
    const QIcon& own = m_icons[static_cast<int>(state)];
    // A state without its own icon falls back to Normal's, which may itself be null; paintEvent
    // then draws no icon.
    return own.isNull() ? m_icons[static_cast<int>(State::Normal)] : own;
}

QSize CMyButton::sizeHint() const {
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    // TextShowMnemonic measures "&Write" without the ampersand, matching how the caption is drawn.
    const QSize caption = text().isEmpty() ? QSize(0, 0) : metrics.size(Qt::TextShowMnemonic, text());
    QSize content;
    if (m_placement == Placement::AboveCaption) {
        // For example, a 32-pixel icon, a margin of 4 and a caption 60 by 15 give content 60 wide
        // and 4+32+4+15 = 55 high.
        content =
            QSize(std::max(caption.width(), m_iconPixels),
                  m_topMargin + m_iconPixels + (caption.isEmpty() ? 0 : kCaptionGap + caption.height()));
    } else {
        content = QSize(m_iconPixels + (caption.isEmpty() ? 0 : kCaptionGap + caption.width()),
                        std::max(m_iconPixels, caption.height()));
    }
    // One average character of padding is added on each side before the style adds its own bevel
    // and margins.
    content.rwidth() += 2 * metrics.averageCharWidth();
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize CMyButton::minimumSizeHint() const {
    // The minimum equals the preferred size, so layouts never shrink the button and cut off its
    // icon or caption.
    return sizeHint();
}

void CMyButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared from the option so the style draws only the bevel; both are drawn
    // below in this class's own layout.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QIcon::Mode mode = isEnabled() ? (underMouse() ? QIcon::Active : QIcon::Normal) : QIcon::Disabled;
    const QIcon icon = IconFor(CurrentState());
    const QFontMetrics metrics = fontMetrics();
    // The pressed offset comes from the style, so icon and caption move down with the bevel only
    // where the theme shifts it.
    const int shift = isDown() ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
    QRect iconRect;
    QRect captionRect;
    if (m_placement == Placement::AboveCaption) {
        const int captionHeight = text().isEmpty() ? 0 : metrics.height();
        iconRect = QRect(area.center().x() - m_iconPixels / 2 + 1, area.top() + m_topMargin, m_iconPixels,
                         m_iconPixels);
        captionRect = QRect(area.left(), iconRect.bottom() + 1 + kCaptionGap, area.width(), captionHeight);
    } else {
        // Centred placement centres icon plus caption as one block; with no caption this centres
        // the icon alone.
        const int captionWidth = text().isEmpty() ? 0 : kCaptionGap + metrics.horizontalAdvance(text());
        const int left = area.center().x() - (m_iconPixels + captionWidth) / 2 + 1;
        iconRect = QRect(left, area.center().y() - m_iconPixels / 2 + 1, m_iconPixels, m_iconPixels);
        captionRect = QRect(iconRect.right() + 1 + kCaptionGap, area.top(), captionWidth, area.height());
    }
    iconRect.translate(0, shift);
    captionRect.translate(0, shift);
    if (!icon.isNull()) {
        icon.paint(&painter, iconRect, Qt::AlignCenter, mode);
    }
    if (!text().isEmpty()) {
        const int flags = Qt::TextShowMnemonic |
                          (m_placement == Placement::AboveCaption ? Qt::AlignHCenter | Qt::AlignTop
                                                                  : Qt::AlignLeft | Qt::AlignVCenter);
        style()->drawItemText(&painter, captionRect, flags, palette(), isEnabled(), text(),
                              QPalette::ButtonText);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
