// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QStringList>

// An editable combo box holding a history of names, kept sorted (without
// regard to case). At most kMaxEntries are loaded. While the list is dropped
// down, the Delete key removes the highlighted entry. The dropped-down list is
// as wide as its widest entry.
class CMyComboBox final : public QComboBox {
    Q_OBJECT

public:
    static constexpr int kMaxEntries = 500;

    explicit CMyComboBox(QWidget* parent = nullptr);

    // Replaces the entries with the first kMaxEntries of `entries`, each in its
    // sorted place; the edit text stays empty.
    void SetEntries(const QStringList& entries);
    QStringList Entries() const;
    // Adds the edit text in its sorted place unless it is empty or an entry
    // already matches it exactly. True when it was added.
    bool AddEditTextToHistory();

    // The width the dropped-down list gets: the widest entry plus an average
    // character, plus a scroll bar when not all entries fit.
    int PopupWidth() const;

    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SortedPlace(const QString& text) const;
};
