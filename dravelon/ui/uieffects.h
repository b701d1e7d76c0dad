// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

class QWidget;

// The fade while a window is dragged: while the user moves the window it
// turns translucent, step by step down to kMinimumAlpha, and when the moving
// stops it turns opaque again the same way. Only with the program-wide fade
// setting on (UiOptions); a window whose effect was never enabled, or where
// the window system cannot make windows translucent, never changes.
//
// Qt does not report the press on a window's title bar that starts a drag;
// what it reports are the moves the window manager makes, so a move the
// program did not make itself starts the fade down, and kDragQuietMs without
// further moves (or the pointer coming back into the window) ends the drag.
class CUIEffects final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMinimumAlpha = 128;
    static constexpr int kMaximumAlpha = 255;
    static constexpr int kStepMs = 10;
    static constexpr int kDragQuietMs = 150;
    // Moves this soon after enabling are the window's own placement.
    static constexpr int kSettleMs = 500;

    explicit CUIEffects(QWidget& window);

    // Makes the window fully opaque and starts watching it, when the setting
    // is on. Turning the setting off later and calling Disable makes the window
    // opaque again and stops watching.
    void Enable();
    void Disable();
    bool Enabled() const { return m_enabled; }

    // The window's current alpha, 0 to 255.
    int Alpha() const { return m_alpha; }

    // What the drag detection reports; public so that the steps can be driven
    // and observed on a window system without a window manager.
    void DragMoved();
    void DragEnded();

    // The alpha values one fade passes through from `from` to `to`: steps of
    // (255 - 128) / 10 = 12.7, each value rounded to the nearest integer and
    // kept within 0 to 255, up to the first value at or beyond `to`.
    static std::vector<int> FadeSteps(int from, int to);

signals:
    void AlphaChanged(int alpha);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step();
    void Apply(int alpha);

    QWidget& m_window;
    bool m_enabled = false;
    bool m_dragging = false;
    int m_alpha = kMaximumAlpha;
    int m_exact = kMaximumAlpha * 10; // the alpha in tenths before rounding, so steps do not drift
    int m_target = kMaximumAlpha;
    QTimer m_stepTimer;
    QTimer m_quietTimer;
    QElapsedTimer m_sinceEnabled;
};
