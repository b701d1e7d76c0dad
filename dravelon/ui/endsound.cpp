// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/endsound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

CEndSound::CEndSound(QObject* parent) : QObject(parent) {}

void CEndSound::Play(EndSound sound) {
    // Counted even when nothing can be played.
    ++m_requests;
    // The output list is queried once, on the first request; an output that appears later is not
    // seen.
    if (!m_checked) {
        m_checked = true;
        m_available = !QMediaDevices::audioOutputs().isEmpty();
    }
    if (!m_available) {
        return;
    }
    // Index 0 is the completed sound and 1 the cancelled one; each effect is created on first use,
    // owned by this object, and reused after that.
    const int index = sound == EndSound::Completed ? 0 : 1;
    if (m_effects[index] == nullptr) {
        m_effects[index] = new QSoundEffect(this);
        m_effects[index]->setSource(QUrl(index == 0 ? QStringLiteral("qrc:/sounds/completed.wav")
                                                    : QStringLiteral("qrc:/sounds/cancelled.wav")));
    }
    m_effects[index]->play();
}

bool CEndSound::Playing() const {
    for (const QSoundEffect* effect : m_effects) {
        if (effect != nullptr && effect->isPlaying()) {
            return true;
        }
    }
    return false;
}
