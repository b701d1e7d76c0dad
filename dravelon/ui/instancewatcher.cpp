// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/instancewatcher.h"

#include "platform/instancechecker.h"

#include <QSocketNotifier>

CInstanceWatcher::CInstanceWatcher(CInstanceChecker& checker, QObject* parent)
    : QObject(parent), m_checker(checker) {}

bool CInstanceWatcher::Start() {
    // A second call keeps the existing notifier, so one socket never gets two notifiers or
    // duplicate signals.
    if (m_notifier != nullptr) {
        return true;
    }
    if (m_checker.Descriptor() < 0) {
        return false;
    }
    m_notifier = new QSocketNotifier(m_checker.Descriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CInstanceWatcher::Readable);
    return true;
}

void CInstanceWatcher::Readable() {
    CInstanceChecker::HandOver handOver;
    if (m_checker.ReceiveHandOver(handOver)) {
        // The text and the flag are sent apart so that a hand-over with an empty text differs from
        // one without text; nothing is emitted when the receive fails.
        emit HandedOver(handOver.text ? QString::fromStdString(*handOver.text) : QString(),
                        handOver.text.has_value());
    }
}
