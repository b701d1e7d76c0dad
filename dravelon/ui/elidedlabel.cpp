// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/elidedlabel.h"

#include <QResizeEvent>

CElidedLabel::CElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // An ignored width lets layouts squeeze the label below its sizeHint, so a long path cannot
    // widen the dialog; Elide fits the text to the width given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CElidedLabel::SetFullText(const QString& text) {
    if (text == m_full && !text.isEmpty()) {
        return;
    }
    m_full = text;
    Elide();
}

QSize CElidedLabel::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize CElidedLabel::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(m_full), QLabel::sizeHint().height());
}

void CElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void CElidedLabel::Elide() {
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, contentsRect().width());
    setText(shown);
    // The full text becomes the tooltip only while the shown text is shortened; an empty QString
    // clears any earlier tooltip.
    setToolTip(shown == m_full ? QString() : m_full);
}
