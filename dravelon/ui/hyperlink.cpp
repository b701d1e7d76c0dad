// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/hyperlink.h"

#include "core/frontend/uitext.h"
#include "dravelon/ui/messageboxui.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // Normal and Visited are read from the palette before UpdateLook replaces its WindowText, so
    // they are the style's link colours.
    m_colours[static_cast<int>(Look::Normal)] = palette().color(QPalette::Link);
    m_colours[static_cast<int>(Look::Visited)] = palette().color(QPalette::LinkVisited);
    m_colours[static_cast<int>(Look::Hover)] = QColor(0xCC, 0x00, 0x00);
    // This is the default opener, which SetOpener replaces. Its bool result decides in Open
    // between marking the link visited and showing the error message.
    m_opener = [](const QUrl& address) { return QDesktopServices::openUrl(address); };
    UpdateLook();
}

void CHyperLink::SetAddress(const QUrl& address) {
    m_address = address;
    setToolTip(address.toDisplayString());
}

void CHyperLink::SetColours(const QColor& normal, const QColor& visited, const QColor& hover) {
    m_colours[static_cast<int>(Look::Normal)] = normal;
    m_colours[static_cast<int>(Look::Visited)] = visited;
    m_colours[static_cast<int>(Look::Hover)] = hover;
    UpdateLook();
}

// Hover outranks visited: a visited link under the pointer shows the hover colour and returns to
// the visited one on leave.
CHyperLink::Look CHyperLink::CurrentLook() const {
    if (m_hover) {
        return Look::Hover;
    }
    return m_visited ? Look::Visited : Look::Normal;
}

bool CHyperLink::Open() {
    // Only a successful open marks the link visited; a failure leaves the look unchanged and shows
    // the error in a box belonging to this link's top-level window.
    if (m_opener(m_address)) {
        m_visited = true;
        UpdateLook();
        return true;
    }
    WidgetUserInterface(window()).ShowMessage(
        UiText(Msg::OpenFailed, m_address.toDisplayString().toStdString()), MessageIcon::Error);
    return false;
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the label, so pressing and dragging off it opens nothing; other
    // buttons go on to QLabel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Open();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Open();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CHyperLink::enterEvent(QEnterEvent* event) {
    m_hover = true;
    UpdateLook();
    QLabel::enterEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
    m_hover = false;
    UpdateLook();
    QLabel::leaveEvent(event);
}

void CHyperLink::UpdateLook() {
    QPalette colours = palette();
    // Only WindowText changes, the role a QLabel draws its text in; the rest of the palette stays
    // as it was.
    colours.setColor(QPalette::WindowText, m_colours[static_cast<int>(CurrentLook())]);
    setPalette(colours);
}
