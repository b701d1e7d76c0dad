// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/mycomboboxex.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The roles start above Qt::UserRole, the first role Qt leaves to applications, so they stay apart
// from the text and icon roles that addItem fills. AddItem writes all three for each item, and the
// getters read them back.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kIndentRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;

// Moves each item of the dropped-down list right by its indentation.
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Works on a copy, so the view's own option stays untouched. With indent 2, the item starts 2
    // * kIndentPixels = 20 pixels right of the row's left edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() +
                              index.data(kIndentRole).toInt() * CMyComboBoxEx::kIndentPixels);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    // Widens the hint by the same amount paint shifts the item by, so an indented item keeps room
    // for its whole text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(kIndentRole).toInt() * CMyComboBoxEx::kIndentPixels;
        return size;
    }
};

} // namespace

CMyComboBoxEx::CMyComboBoxEx(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setIconSize(QSize(16, 16));
    // With this policy the closed box's width comes from the 16 characters of
    // setMinimumContentsLength plus the icon, not from the longest item. The dropped-down list is
    // widened on its own in showPopup.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    setMaxVisibleItems(16);
    // The delegate is parented to the view, so it is deleted with it.
    view()->setItemDelegate(new IndentDelegate(view()));
}

void CMyComboBoxEx::SetImageList(const QList<QIcon>& icons) {
    m_icons = icons;
}

int CMyComboBoxEx::AddItem(const QString& text, int image, int indent, std::uint32_t data) {
    const int index = count();
    // An image number outside the list gives the item no icon, but the number is still stored, so
    // Image returns it as given.
    const QIcon icon = image >= 0 && image < m_icons.size() ? m_icons[image] : QIcon();
    addItem(icon, text);
    setItemData(index, QVariant::fromValue<quint32>(data), kDataRole);
    setItemData(index, indent, kIndentRole);
    setItemData(index, image, kImageRole);
    return index;
}

// An index with no stored value gives an invalid QVariant, which converts to 0.
std::uint32_t CMyComboBoxEx::Data(int index) const {
    return itemData(index, kDataRole).value<quint32>();
}

int CMyComboBoxEx::Indent(int index) const {
    return itemData(index, kIndentRole).toInt();
}

int CMyComboBoxEx::Image(int index) const {
    const QVariant image = itemData(index, kImageRole);
    return image.isValid() ? image.toInt() : -1;
}

int CMyComboBoxEx::FindExact(const QString& text) const {
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == text) {
            return i;
        }
    }
    return -1;
}

int CMyComboBoxEx::PopupWidth() const {
    // Measures with the view's font, which the list items are drawn in. Each item counts its
    // indentation, as IndentDelegate shifts it by that much.
    const QFontMetrics metrics = view()->fontMetrics();
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)) + Indent(i) * kIndentPixels);
    }
    int width = widest + metrics.averageCharWidth() + iconSize().width() +
                2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()) +
                2 * view()->frameWidth();
    // The scroll bar is added only when there are more items than visible rows (16, as the
    // constructor sets).
    if (count() > maxVisibleItems()) {
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
    }
    return width;
}

void CMyComboBoxEx::showPopup() {
    // The popup is never narrower than the closed box. The minimum width is set before the base
    // class shows the popup, so the popup opens at that width.
    view()->setMinimumWidth(std::max(width(), PopupWidth()));
    QComboBox::showPopup();
}
