// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class CInstanceChecker;
class QSocketNotifier;

// Watches a published instance checker's socket in the event loop and reports
// every text a second start hands over.
class CInstanceWatcher final : public QObject {
    Q_OBJECT

public:
    CInstanceWatcher(CInstanceChecker& checker, QObject* parent = nullptr);

    // Starts watching; false when the checker has not published a window.
    bool Start();

signals:
    // A second start handed over `text`; `hasText` is false when it had none.
    void HandedOver(const QString& text, bool hasText);

private:
    void Readable();

    CInstanceChecker& m_checker;
    QSocketNotifier* m_notifier = nullptr;
};
