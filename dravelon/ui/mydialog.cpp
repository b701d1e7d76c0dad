// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/mydialog.h"

#include "dravelon/ui/tooltips.h"
#include "dravelon/ui/uieffects.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

CMyDialog::CMyDialog(QWidget* parent) : QDialog(parent) {}

CMyDialog::~CMyDialog() = default;

void CMyDialog::done(int result) {
    // Accepted and Rejected are stored as 1 and 2, and any other code, such as -1, is kept as it
    // is. QDialog::done still gets the original code, so exec() returns Qt's own values.
    if (result == QDialog::Accepted || result == QDialog::Rejected) {
        m_modalResult = result == QDialog::Accepted ? 1 : 2;
    } else {
        m_modalResult = result;
    }
    QDialog::done(result);
}

void CMyDialog::InitDialog() {
    InstallTooltipDelayStyle();
    RegisterTooltips(*this);
    m_effects = new CUIEffects(*this);
    m_effects->Enable();
    // Runs before the window first appears, so the offset is added to the place it would open at.
    if (parentWidget() != nullptr && m_positionOffset.x() != 0 && m_positionOffset.y() != 0) {
        move(pos() + m_positionOffset);
    }
}

void CMyDialog::showEvent(QShowEvent* event) {
    // The flag keeps InitDialog to one run, even when the dialog is hidden and shown again.
    if (!m_initialised) {
        m_initialised = true;
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CMyDialog::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape on a page is handled here; other keys and Escape with modifiers go to
    // QDialog's handling.
    if (m_controlParent && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        const bool inside = focus != nullptr && isAncestorOf(focus);
        if (inside &&
            (qobject_cast<QPlainTextEdit*>(focus) != nullptr || qobject_cast<QTextEdit*>(focus) != nullptr)) {
            // Accepting the key ends its travel, so the text field keeps focus and the dialog
            // around it stays open.
            event->accept();
            return;
        }
        // A page does not close itself: the dialog around it decides.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

WindowPlacement CMyDialog::Placement() const {
    // A default WindowPlacement is the empty result.
    if (isMinimized()) {
        return WindowPlacement();
    }
    const QRect frame = frameGeometry();
    // The position comes from the frame, title bar included, but the size from the client area,
    // matching what move() and resize() take in RestorePlacement.
    return WindowPlacement{frame.x(), frame.y(), width(), height()};
}

void CMyDialog::RestorePlacement(const WindowPlacement& placement, bool position, bool size) {
    if (size && placement.HasSize()) {
        resize(placement.width, placement.height);
    }
    if (!position || !placement.HasPosition()) {
        return;
    }
    // A place stored on a larger screen, or for a smaller window (another
    // font), would leave part of the window out of sight: it is pulled back
    // onto the screen where it fits.
    QPoint place(placement.x, placement.y);
    // Takes the screen that holds the stored corner, or the primary screen when the point lies on
    // no screen.
    const QScreen* screen = QGuiApplication::screenAt(place);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        const QRect available = screen->availableGeometry();
        // Takes the larger of frame and client size, since before the first showing the frame may
        // not yet include its decorations.
        const QSize frame = frameGeometry().size().expandedTo(QWidget::size());
        // Example: available left 0 and right 1919, frame width 800, stored x 1500 gives min(1500,
        // 1120) = 1120, and a stored x of -50 becomes 0. The max comes last, so a window wider
        // than the screen lines up with its left edge.
        place.setX(std::max(available.left(), std::min(place.x(), available.right() + 1 - frame.width())));
        place.setY(std::max(available.top(), std::min(place.y(), available.bottom() + 1 - frame.height())));
    }
    move(place);
}
