// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"

#include <string>

struct ca_context;

// Plays the stub's built-in end sounds through libcanberra, the desktop's event
// sound library, which is loaded when the first sound is played. Without it, or
// without a sound device, the stub stays silent.
class EndSoundPlayer {
public:
    EndSoundPlayer() = default;
    ~EndSoundPlayer();
    EndSoundPlayer(const EndSoundPlayer&) = delete;
    EndSoundPlayer& operator=(const EndSoundPlayer&) = delete;

    // Starts the sound and returns at once. False when nothing can play it.
    bool Play(EndSound sound);

private:
    bool Load();
    std::string SoundFile(EndSound sound);

    void* m_library = nullptr;
    ca_context* m_context = nullptr;
    bool m_tried = false;
    std::string m_folder; // a private temporary folder holding the sound files
    int (*m_play)(ca_context*, unsigned, ...) = nullptr;
};
