// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/mycombobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

CMyComboBox::CMyComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text; AddEditTextToHistory adds it instead, in
    // its sorted place.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    // This filter on the popup list lets Delete remove the highlighted entry; see eventFilter.
    view()->installEventFilter(this);
}

int CMyComboBox::SortedPlace(const QString& text) const {
    int place = 0;
    // The scan stops at the first item that sorts after the text, ignoring case, and equal items
    // stay before it. For example, "b" in a, B, c goes to place 2, after B.
    while (place < count() && itemText(place).compare(text, Qt::CaseInsensitive) <= 0) {
        ++place;
    }
    return place;
}

void CMyComboBox::SetEntries(const QStringList& entries) {
    clear();
    // Only the first kMaxEntries of the given list are kept, each put in its sorted place, so the
    // result is sorted whatever order the input has.
    for (int i = 0; i < entries.size() && i < kMaxEntries; ++i) {
        insertItem(SortedPlace(entries[i]), entries[i]);
    }
    setCurrentIndex(-1);
    clearEditText();
}

QStringList CMyComboBox::Entries() const {
    QStringList entries;
    for (int i = 0; i < count(); ++i) {
        entries << itemText(i);
    }
    return entries;
}

bool CMyComboBox::AddEditTextToHistory() {
    const QString text = currentText();
    // The match is exact and case-sensitive, so an entry differing only in case is added as an
    // item of its own.
    if (text.isEmpty() || findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) {
        return false;
    }
    // Inserting must not change what the field shows.
    const QString shown = text;
    insertItem(SortedPlace(text), text);
    setEditText(shown);
    return true;
}

int CMyComboBox::PopupWidth() const {
    const QFontMetrics metrics = view()->fontMetrics();
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    int width = widest + metrics.averageCharWidth();
    // When there are more items than fit, the list scrolls, so the scroll bar's width is added.
    if (count() > maxVisibleItems()) {
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
    }
    // Room for the list's own frame and item margins.
    width += 2 * (view()->frameWidth() + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view()));
    return width;
}

void CMyComboBox::showPopup() {
    // The popup is never narrower than the box itself, but it may be wider to show the longest
    // entry.
    view()->setMinimumWidth(std::max(width(), PopupWidth()));
    QComboBox::showPopup();
}

bool CMyComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const int row = view()->currentIndex().row();
        if (row >= 0 && row < count()) {
            const QString shown = currentText();
            // removeItem can change the current item and with it the edit text; setting the text
            // again keeps what the field showed.
            removeItem(row);
            setEditText(shown);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
