// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"

#include <QObject>

class QSoundEffect;

// The sounds at the end of an operation ("completed", "cancelled"), played
// without waiting. Where the system has no audio output, nothing is played.
// One player lives as long as the window that runs operations, so that a
// sound goes on after the progress dialog has closed.
class CEndSound final : public QObject {
    Q_OBJECT

public:
    explicit CEndSound(QObject* parent = nullptr);

    void Play(EndSound sound);
    // How many sounds were asked for.
    int PlayRequests() const { return m_requests; }
    // Whether a sound is playing now.
    bool Playing() const;

private:
    QSoundEffect* m_effects[2] = {nullptr, nullptr};
    bool m_checked = false;
    bool m_available = false;
    int m_requests = 0;
};
