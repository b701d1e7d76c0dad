// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/uieffects.h"

#include "dravelon/ui/uioptions.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// One step is (255 - 128) / 10 = 12.7; alphas are kept in tenths so that the
// rounding of 191.5 is not decided by the binary fraction of 12.7.
constexpr int kStepTenths = (CUIEffects::kMaximumAlpha - CUIEffects::kMinimumAlpha);

// The nearest whole alpha, halves away from zero, within 0 to 255.
int Rounded(int tenths) {
    const int whole = tenths >= 0 ? (tenths + 5) / 10 : -((-tenths + 5) / 10);
    return std::clamp(whole, 0, 255);
}

} // namespace

CUIEffects::CUIEffects(QWidget& window) : QObject(&window), m_window(window) {
    m_stepTimer.setInterval(kStepMs);
    connect(&m_stepTimer, &QTimer::timeout, this, &CUIEffects::Step);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(kDragQuietMs);
    connect(&m_quietTimer, &QTimer::timeout, this, &CUIEffects::DragEnded);
}

std::vector<int> CUIEffects::FadeSteps(int from, int to) {
    std::vector<int> steps;
    int exact = from * 10;
    const int step = to < from ? -kStepTenths : kStepTenths;
    int value = from;
    while (to < from ? value > to : value < to) {
        exact += step;
        value = Rounded(exact);
        steps.push_back(value);
    }
    return steps;
}

void CUIEffects::Enable() {
    if (!UiOptions::FadeWhileDragging()) {
        return;
    }
    if (!m_enabled) {
        m_enabled = true;
        m_window.installEventFilter(this);
    }
    m_sinceEnabled.start();
    m_stepTimer.stop();
    m_exact = kMaximumAlpha * 10;
    Apply(kMaximumAlpha);
}

void CUIEffects::Disable() {
    if (!m_enabled) {
        return;
    }
    m_enabled = false;
    m_dragging = false;
    m_window.removeEventFilter(this);
    m_stepTimer.stop();
    m_quietTimer.stop();
    m_exact = kMaximumAlpha * 10;
    Apply(kMaximumAlpha);
}

void CUIEffects::DragMoved() {
    if (!m_enabled) {
        return;
    }
    m_quietTimer.start();
    if (m_dragging) {
        return;
    }
    m_dragging = true;
    // A fade up still running stops here and the fade down goes on from
    // wherever it got to.
    m_target = kMinimumAlpha;
    m_exact = m_alpha * 10;
    if (m_alpha > m_target) {
        m_stepTimer.start();
    }
}

void CUIEffects::DragEnded() {
    if (!m_enabled || !m_dragging) {
        return;
    }
    m_dragging = false;
    m_quietTimer.stop();
    m_target = kMaximumAlpha;
    m_exact = m_alpha * 10;
    if (m_alpha < m_target) {
        m_stepTimer.start();
    }
}

void CUIEffects::Step() {
    const bool down = m_target < m_alpha;
    if (m_alpha == m_target || (down ? m_alpha <= m_target : m_alpha >= m_target)) {
        m_stepTimer.stop();
        return;
    }
    m_exact += down ? -kStepTenths : kStepTenths;
    Apply(Rounded(m_exact));
    if (down ? m_alpha <= m_target : m_alpha >= m_target) {
        m_stepTimer.stop();
    }
}

void CUIEffects::Apply(int alpha) {
    m_alpha = alpha;
    m_window.setWindowOpacity(alpha / 255.0);
    emit AlphaChanged(alpha);
}

bool CUIEffects::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Move:
            // Moves before the window is on screen are the program's own
            // placement, not a drag.
            if (m_window.isVisible() && !m_window.isMinimized() && m_sinceEnabled.elapsed() >= kSettleMs) {
                DragMoved();
            }
            break;
        case QEvent::Enter:
        case QEvent::MouseMove:
            DragEnded();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
