// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPushButton>

// A push button with an icon for each of its states: normal, hot (the pointer
// over it), pressed, disabled, default and stylus-hot; states without an icon
// of their own show the normal one. The icon stands centred (a button without
// caption) or above the caption, at a top margin. The frame comes from the
// style, so the button follows the desktop's theme and its changes; it stays a
// push button, with the dialog's default-button keys.
class CMyButton final : public QPushButton {
    Q_OBJECT

public:
    enum class State { Normal, Hot, Pressed, Disabled, Default, StylusHot, Count };
    enum class Placement { Centred, AboveCaption };

    explicit CMyButton(QWidget* parent = nullptr);
    CMyButton(const QString& caption, QWidget* parent = nullptr);

    void SetIcon(State state, const QIcon& icon);
    void SetIconPlacement(Placement placement, int topMargin = 0);
    void SetIconPixels(int pixels);

    // The state the button is drawn in now, and the icon it shows for it.
    State CurrentState() const;
    QIcon IconFor(State state) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icons[static_cast<int>(State::Count)];
    Placement m_placement = Placement::Centred;
    int m_topMargin = 0;
    int m_iconPixels = 16;
};
