// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/mylistctrl.h"

#include "dravelon/ui/controlid.h"
#include "dravelon/ui/uioptions.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cmath>

namespace {

// Per-cell data the table does not show: the optional explicit sort key, and the column's
// SortKind, which AddRow copies into each cell.
constexpr int kSortKeyRole = Qt::UserRole + 1;
constexpr int kSortKindRole = Qt::UserRole + 2;

class ListItem final : public QTableWidgetItem {
public:
    explicit ListItem(const QString& text) : QTableWidgetItem(text) {}

    // sortItems compares cells through this operator. The kind is read from the left cell only,
    // which is enough because both cells of a comparison come from the sorted column.
    bool operator<(const QTableWidgetItem& other) const override {
        if (data(kSortKindRole).toInt() == static_cast<int>(CMyListCtrl::SortKind::Number)) {
            return Key(*this) < Key(other);
        }
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }

private:
    // A key set by SetSortKey wins. Otherwise spaces are removed, so "1 234 567" reads as 1234567,
    // while text that is still not a whole number, such as "12.5" or an empty cell, gives 0.
    static std::uint64_t Key(const QTableWidgetItem& item) {
        const QVariant key = item.data(kSortKeyRole);
        if (key.isValid()) {
            return key.toULongLong();
        }
        QString digits = item.text();
        digits.remove(QLatin1Char(' '));
        return digits.toULongLong();
    }
};

// Paints the sorted column's cells on their light grey.
class SortedColumnDelegate final : public QStyledItemDelegate {
public:
    explicit SortedColumnDelegate(CMyListCtrl& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Selected cells keep their highlight. Only the other cells of the sorted column get the
        // grey, and the normal painting then draws over it.
        if (index.column() == m_list.SortColumn() && !(option.state & QStyle::State_Selected)) {
            painter->fillRect(option.rect, QColor::fromRgb(CMyListCtrl::kSortedBackground));
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    // Held by reference; the delegate is a child of the list, so the list outlives it.
    CMyListCtrl& m_list;
};

} // namespace

CMyListCtrl::CMyListCtrl(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // Columns can be dragged to new places, so the order shown can differ from the order they were
    // added in.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    // This policy makes the header emit customContextMenuRequested, which is connected below to
    // ShowHeaderMenu.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new SortedColumnDelegate(*this));
    // Grid lines start off; ApplyGridLines turns them on from the setting.
    setShowGrid(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CMyListCtrl::HeaderClicked);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &CMyListCtrl::ShowHeaderMenu);
}

int CMyListCtrl::AddColumn(const QString& title, int width, SortKind kind, int widthShare) {
    const int column = columnCount();
    setColumnCount(column + 1);
    setHorizontalHeaderItem(column, new QTableWidgetItem(title));
    setColumnWidth(column, width);
    // m_columns is indexed like the table's columns, so every column has to be added through
    // AddColumn. AddRow and resizeEvent look columns up in it by number.
    m_columns.append(Column{kind, width, widthShare});
    return column;
}

int CMyListCtrl::AddRow(const QStringList& cells) {
    const int row = rowCount();
    setRowCount(row + 1);
    // A row with too few cells gets empty text in the missing ones, and cells beyond the column
    // count are dropped.
    for (int column = 0; column < columnCount(); ++column) {
        auto* item = new ListItem(column < cells.size() ? cells[column] : QString());
        // Each cell carries its column's kind, because ListItem::operator< sees only the items and
        // not the list.
        item->setData(kSortKindRole, static_cast<int>(m_columns[column].kind));
        setItem(row, column, item);
    }
    return row;
}

void CMyListCtrl::SetSortKey(int row, int column, std::uint64_t key) {
    // Does nothing where the row or column has no cell.
    if (QTableWidgetItem* cell = item(row, column)) {
        cell->setData(kSortKeyRole, QVariant::fromValue<qulonglong>(key));
    }
}

void CMyListCtrl::SortBy(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    // Sorts once. Rows added or keys set later stay where they are until the next call.
    sortItems(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
    // Repaints so the delegate moves the grey background to the new sorted column.
    viewport()->update();
}

void CMyListCtrl::HeaderClicked(int column) {
    // Clicking the column already sorted ascending makes it descending. Any other click, including
    // one on a column sorted descending, sorts ascending.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SortBy(column, order);
}

void CMyListCtrl::ApplyGridLines() {
    setShowGrid(UiOptions::GridLines());
}

QString CMyListCtrl::ExportText() const {
    const QHeaderView* header = horizontalHeader();
    QList<int> columns;
    // Walks the visual positions and maps each to its logical column, so the export follows the
    // columns as the user has arranged them.
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!isColumnHidden(column)) {
            columns.append(column);
        }
    }
    QString text;
    // One lambda builds every line from a function that maps a column number to text; the title
    // line and the rows differ only in that function.
    auto addLine = [&](auto cellText) {
        QStringList cells;
        for (int column : columns) {
            cells << cellText(column);
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    addLine([&](int column) {
        const QTableWidgetItem* title = horizontalHeaderItem(column);
        return title != nullptr ? title->text() : QString();
    });
    // Rows go out in their current order, which is the sorted order after a sort.
    for (int row = 0; row < rowCount(); ++row) {
        addLine([&](int column) {
            const QTableWidgetItem* cell = item(row, column);
            return cell != nullptr ? cell->text() : QString();
        });
    }
    return text;
}

QMenu* CMyListCtrl::CreateHeaderMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (int column = 0; column < columnCount(); ++column) {
        const QTableWidgetItem* title = horizontalHeaderItem(column);
        QAction* action = menu->addAction(title != nullptr ? title->text() : QString());
        // Each entry's name is made from kFirstColumnCommand plus the column, so the third column
        // (index 2) uses kFirstColumnCommand + 2.
        action->setObjectName(ControlName(kFirstColumnCommand + column));
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool shown) {
            // Counts the visible columns when the entry is toggled, not when the menu was built.
            int visible = 0;
            for (int c = 0; c < columnCount(); ++c) {
                visible += isColumnHidden(c) ? 0 : 1;
            }
            // The last visible column stays: a list without columns shows nothing.
            if (shown || visible > 1) {
                setColumnHidden(column, !shown);
            }
        });
    }
    return menu;
}

void CMyListCtrl::ShowHeaderMenu(const QPoint& position) {
    QMenu* menu = CreateHeaderMenu(this);
    // The menu deletes itself once closed, so each right click builds a fresh one that shows the
    // current hidden columns.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(horizontalHeader()->mapToGlobal(position));
}

void CMyListCtrl::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // The first size the list gets is the one its columns' widths were chosen for.
    if (m_baseWidth < 0) {
        // Only records the width; the columns keep the widths AddColumn gave them.
        m_baseWidth = viewport()->width();
        return;
    }
    // Each shared column takes its share of the change since the first width, counted from its own
    // starting width, so widths do not drift over many resizes. Example: base 600, now 700, share
    // 50, width 120 gives 120 + lround(100 * 50 / 100.0) = 170, and going back to 600 restores
    // 120.
    const int change = viewport()->width() - m_baseWidth;
    for (int column = 0; column < m_columns.size(); ++column) {
        const Column& c = m_columns[column];
        if (c.share > 0) {
            setColumnWidth(column, c.width + static_cast<int>(std::lround(change * c.share / 100.0)));
        }
    }
}

QString CMyListCtrl::CellTip(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        return QString();
    }
    // The text's room: the column less the cell's margins on both sides.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = columnWidth(column) - 2 * margin;
    // An empty string means no tip.
    return fontMetrics().horizontalAdvance(cell->text()) > room ? cell->text() : QString();
}

bool CMyListCtrl::viewportEvent(QEvent* event) {
    // Tip events are answered here in full and return true, so the base class shows no tip of its
    // own. An empty tip hides one still showing.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? CellTip(index.row(), index.column()) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Passing the cell's rectangle makes Qt hide the tip once the pointer leaves that
            // cell.
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        }
        return true;
    }
    return QTableWidget::viewportEvent(event);
}
