// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/versionhistorybrowser.h"

#include <QDesktopServices>
#include <QKeyEvent>

namespace {

// Keys that reload, search, print, open or leave a page in a web browser.
bool LeavesThePage(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    switch (event.key()) {
    // These keys are swallowed whatever the modifiers.
    case Qt::Key_F5:
    case Qt::Key_Back:
    case Qt::Key_Forward:
    case Qt::Key_Refresh:
        return true;
    // Only Alt+F10 is swallowed; plain F10 still reaches the text browser.
    case Qt::Key_F10:
        return alt;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Home:
        // Back, forward and home of the browser.
        return alt;
    // Ctrl with one of these letters is swallowed, but not when Alt is held too.
    case Qt::Key_F:
    case Qt::Key_M:
    case Qt::Key_N:
    case Qt::Key_P:
        return control && !alt;
    default:
        return false;
    }
}

} // namespace

// QTextBrowser opens no links itself; every click goes to Follow, which decides what happens.
CVersionHistoryBrowser::CVersionHistoryBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextBrowser::anchorClicked, this, &CVersionHistoryBrowser::Follow);
}

QUrl CVersionHistoryBrowser::LinkTarget(const QUrl& link) const {
    const QUrl target = m_base.resolved(link);
    const QString scheme = target.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        return target;
    }
    return QUrl();
}

void CVersionHistoryBrowser::Follow(const QUrl& link) {
    // A link that is only "#name" scrolls within the page and opens nothing.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        scrollToAnchor(link.fragment());
        return;
    }
    const QUrl target = LinkTarget(link);
    // A link that LinkTarget rejects is ignored without a message.
    if (!target.isEmpty()) {
        QDesktopServices::openUrl(target);
    }
}

// Every resource the page asks for, such as an image or a stylesheet, gets empty data.
QVariant CVersionHistoryBrowser::loadResource(int type, const QUrl& name) {
    (void)type;
    (void)name;
    // Empty, but not nothing: for nothing the document would read a local
    // file itself.
    return QVariant(QByteArray());
}

void CVersionHistoryBrowser::keyPressEvent(QKeyEvent* event) {
    // Accepting the event keeps it from both QTextBrowser and the parent widget.
    if (LeavesThePage(*event)) {
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}
