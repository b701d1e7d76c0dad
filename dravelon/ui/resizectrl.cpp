// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/resizectrl.h"

#include <QFontMetricsF>
#include <QWidget>
#include <QWidgetItem>

#include <cmath>

namespace {

int Share(int change, int percent) {
    // Rounds half away from zero: a change of 37 at 50 percent gives 18.5, so 19; a change of -37
    // gives -19.
    return static_cast<int>(std::lround(change * percent / 100.0));
}

} // namespace

CResizeCtrl::CResizeCtrl(QWidget* dialog, QSize designSize) : QLayout(dialog), m_designSize(designSize) {
    // With zero margins, the rectangle given to setGeometry is the whole dialog, and design places
    // count from its corner.
    setContentsMargins(0, 0, 0, 0);
}

CResizeCtrl::~CResizeCtrl() {
    // The layout owns every item, both those made by Add and those given to addItem.
    for (const Entry& entry : m_entries) {
        delete entry.item;
    }
}

void CResizeCtrl::Add(QWidget* widget, QRect designRect, Rule rule) {
    // addChildWidget makes the widget a child of the dialog, and invalidate has the dialog lay
    // itself out again.
    addChildWidget(widget);
    m_entries.append(Entry{new QWidgetItem(widget), designRect, rule});
    invalidate();
}

QRect CResizeCtrl::Apply(const QRect& base, const Rule& rule, const QSize& delta) {
    // For example, a base of (10, 10, 100, 20) with rule (0, 100, 0, 0) and a delta of (40, 30)
    // gives (10, 40, 100, 20).
    return QRect(base.x() + Share(delta.width(), rule.left), base.y() + Share(delta.height(), rule.top),
                 base.width() + Share(delta.width(), rule.width),
                 base.height() + Share(delta.height(), rule.height));
}

QRect CResizeCtrl::ToPixels(const QRect& designRect) const {
    const QWidget* dialog = parentWidget();
    const QFontMetricsF metrics(dialog != nullptr ? dialog->font() : QFont());
    // The average width of the letters, as dialog units are measured.
    const double across =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
        52.0 / 4.0;
    const double down = metrics.height() / 8.0;
    // The edges are rounded, not the width and height, so two controls that share an edge in the
    // design also meet in pixels.
    const int left = static_cast<int>(std::lround(designRect.x() * across));
    const int top = static_cast<int>(std::lround(designRect.y() * down));
    const int right = static_cast<int>(std::lround((designRect.x() + designRect.width()) * across));
    const int bottom = static_cast<int>(std::lround((designRect.y() + designRect.height()) * down));
    return QRect(left, top, right - left, bottom - top);
}

QSize CResizeCtrl::ToPixels(const QSize& designSize) const {
    return ToPixels(QRect(QPoint(0, 0), designSize)).size();
}

void CResizeCtrl::addItem(QLayoutItem* item) {
    // Items without a design place stay where the dialog put them.
    m_entries.append(Entry{item, QRect(), Rule{}});
}

QLayoutItem* CResizeCtrl::itemAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].item : nullptr;
}

QLayoutItem* CResizeCtrl::takeAt(int index) {
    if (index < 0 || index >= m_entries.size()) {
        return nullptr;
    }
    return m_entries.takeAt(index).item;
}

int CResizeCtrl::count() const {
    return static_cast<int>(m_entries.size());
}

QSize CResizeCtrl::sizeHint() const {
    return ToPixels(m_designSize);
}

QSize CResizeCtrl::minimumSize() const {
    // The dialog cannot be made smaller than its design.
    return ToPixels(m_designSize);
}

void CResizeCtrl::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QSize design = ToPixels(m_designSize);
    // Each control's change is measured against the design size in the current font.
    const QSize delta(rect.width() - design.width(), rect.height() - design.height());
    for (const Entry& entry : m_entries) {
        // Items from addItem have the null rectangle and are skipped. A designed rectangle of zero
        // width and height is skipped too.
        if (entry.designRect.isNull()) {
            continue;
        }
        const QRect place = Apply(ToPixels(entry.designRect), entry.rule, delta);
        entry.item->setGeometry(place.translated(rect.topLeft()));
    }
}
