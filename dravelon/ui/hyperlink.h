// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

#include <functional>

// A text that acts as a link: a hand cursor, its own colours for a link not
// yet opened, one opened before and one under the pointer, and a click opens
// its address with the desktop's handler. When that fails, a message says so.
class CHyperLink final : public QLabel {
    Q_OBJECT

public:
    enum class Look { Normal, Visited, Hover };

    explicit CHyperLink(QWidget* parent = nullptr);

    void SetAddress(const QUrl& address);
    const QUrl& Address() const { return m_address; }
    void SetColours(const QColor& normal, const QColor& visited, const QColor& hover);
    Look CurrentLook() const;
    bool Visited() const { return m_visited; }

    // Opens the address; false after telling the user it could not be opened.
    bool Open();

    // What opens addresses; the desktop's handler unless replaced (for tests).
    using Opener = std::function<bool(const QUrl&)>;
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpdateLook();

    QUrl m_address;
    QColor m_colours[3];
    bool m_visited = false;
    bool m_hover = false;
    Opener m_opener;
};
