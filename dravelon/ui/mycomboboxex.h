// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QList>

#include <cstdint>

// A drop list whose items carry a 16 x 16 icon from the box's image list, an
// indentation and a 32-bit value. The dropped-down list is as wide as its
// widest item.
class CMyComboBoxEx final : public QComboBox {
    Q_OBJECT

public:
    // Pixels of one indentation level.
    static constexpr int kIndentPixels = 10;

    explicit CMyComboBoxEx(QWidget* parent = nullptr);

    // The image list: item images index into it.
    void SetImageList(const QList<QIcon>& icons);
    // Appends an item; returns its index.
    int AddItem(const QString& text, int image, int indent, std::uint32_t data);
    std::uint32_t Data(int index) const;
    int Indent(int index) const;
    int Image(int index) const;
    // The index of the item whose text is exactly `text`, or -1.
    int FindExact(const QString& text) const;

    // Text width plus the indentation plus an average character for the widest
    // item, plus a scroll bar when not all items fit.
    int PopupWidth() const;
    void showPopup() override;

private:
    QList<QIcon> m_icons;
};
