// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// The resizing rules of a dialog's controls. Each control has a place in the
// dialog's design, given in dialog units (a quarter of the font's average
// character width across, an eighth of its height down, so that the design
// grows with the font and the screen's scale), and four percentages telling
// which share of a change of the dialog's size moves its left edge, its top
// edge, its width and its height: (0, 0, 100, 100) grows with the dialog,
// (0, 100, 0, 0) keeps its distance to the bottom edge, (100, 100, 0, 0) to the
// bottom-right corner. The design size is the dialog's smallest size.
class CResizeCtrl final : public QLayout {
public:
    struct Rule {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    // `designSize` in dialog units.
    CResizeCtrl(QWidget* dialog, QSize designSize);
    ~CResizeCtrl() override;

    // Places `widget` at `designRect` (dialog units) with `rule`.
    void Add(QWidget* widget, QRect designRect, Rule rule);

    // Where a control designed at `base` (pixels) goes when the dialog grew by
    // `delta` pixels.
    static QRect Apply(const QRect& base, const Rule& rule, const QSize& delta);
    // Dialog units of `font`'s metrics as pixels.
    QRect ToPixels(const QRect& designRect) const;
    QSize ToPixels(const QSize& designSize) const;

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        QRect designRect;
        Rule rule;
    };

    QSize m_designSize;
    QList<Entry> m_entries;
};
