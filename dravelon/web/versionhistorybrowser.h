// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextBrowser>
#include <QUrl>

// The page the server sends about its versions, shown as it came and nothing
// more: it loads nothing else (no pictures, no local files a page might
// name), offers no context menu, and the keys that would reload the page or
// leave it do nothing. A link the user follows is resolved against the
// server's address and opened in the user's web browser, when it is an http,
// https or mailto address.
class CVersionHistoryBrowser final : public QTextBrowser {
    Q_OBJECT

public:
    explicit CVersionHistoryBrowser(QWidget* parent = nullptr);

    // Relative links are resolved against this address.
    void SetBaseAddress(const QUrl& base) { m_base = base; }

    // What following `link` opens; empty when it is not opened.
    QUrl LinkTarget(const QUrl& link) const;

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Follow(const QUrl& link);

    QUrl m_base;
};
