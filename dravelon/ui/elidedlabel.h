// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A one-line text that shortens itself in the middle ("/home/…/stick.ifc")
// when it does not fit, so that a long path never widens its dialog. The full
// text stays in FullText() and shows as the tooltip when shortened.
class CElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit CElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString m_full;
};
