// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

#include <cstdint>

// A list of rows and columns (a report view): grid lines when the program-wide
// setting asks for them, a cell too narrow for its text shows it whole as a tip, columns that sort by text
// without regard to case or by an unsigned 64-bit key, clicking a header sorts by that column (clicking it
// again reverses), the sorted column's cells on a light grey background, a header menu that shows and hides
// columns, columns that take a share of the list's width changes, and export as tab-separated text.
class CMyListCtrl final : public QTableWidget {
    Q_OBJECT

public:
    enum class SortKind { Text, Number };

    // The command numbers of the header menu's entries: the first column's,
    // then one more per column.
    static constexpr int kFirstColumnCommand = 33768;
    // The background of the sorted column's cells.
    static constexpr QRgb kSortedBackground = 0xF7F7F7;

    explicit CMyListCtrl(QWidget* parent = nullptr);

    // Adds a column `width` pixels wide; with `widthShare` > 0 the column takes
    // that percentage of every change of the list's width.
    int AddColumn(const QString& title, int width, SortKind kind, int widthShare = 0);
    // The width `column` needs to show its cells whole.
    int ContentWidth(int column) const { return sizeHintForColumn(column); }
    // Appends a row and returns its index.
    int AddRow(const QStringList& cells);
    // The key a Number column sorts the cell by (else the cell's text read as a number).
    void SetSortKey(int row, int column, std::uint64_t key);

    void SortBy(int column, Qt::SortOrder order);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // Applies the program-wide grid line setting; each dialog calls this when it opens.
    void ApplyGridLines();

    // The column titles in one line, then one line per row in the order shown,
    // cells separated by a tab, every line ended by "\n". Hidden columns are left out.
    QString ExportText() const;

    // The menu the header shows on a right click, one checkable entry per column.
    QMenu* CreateHeaderMenu(QWidget* parent);

    // The tip a cell shows under the pointer: its whole text when the column
    // is too narrow for it, else nothing.
    QString CellTip(int row, int column) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Column {
        SortKind kind;
        int width;
        int share;
    };

    void HeaderClicked(int column);
    void ShowHeaderMenu(const QPoint& position);

    QList<Column> m_columns;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_baseWidth = -1; // the list's first width, which the columns' widths were chosen for
};
