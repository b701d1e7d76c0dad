// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/endsound.h"

#include "skerrow/builtinfiles.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// libcanberra's calls, looked up by name (ca_context_play takes its
// properties as name/value pairs ending with a null pointer).
using CreateFunction = int (*)(ca_context**);
using DestroyFunction = int (*)(ca_context*);
using PlayFunction = int (*)(ca_context*, unsigned, ...);

// mkdtemp creates a new folder with mode 0700 under TMPDIR, or under /tmp when TMPDIR is unset or
// empty. It fills in the XXXXXX in place, so the pattern becomes the folder's path; on failure the
// result is an empty string.
std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/skerrow-sounds-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

bool WriteFile(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    // O_EXCL refuses a file that already exists, so no existing path is written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop carries on from where it stopped; a
    // result of 0 counts as failure, so the loop cannot spin forever.
    while (done < size) {
        const ssize_t wrote = ::write(fd, bytes + done, size - done);
        if (wrote <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return ::close(fd) == 0;
}

} // namespace

EndSoundPlayer::~EndSoundPlayer() {
    if (m_context) {
        // Load sets m_context only after checking that this symbol exists, so this lookup does not
        // come back null.
        reinterpret_cast<DestroyFunction>(::dlsym(m_library, "ca_context_destroy"))(m_context);
    }
    if (!m_folder.empty()) {
        // Only the two names that SoundFile creates are removed, so rmdir succeeds only if nothing
        // else was put in the folder.
        for (const char* name : {"/completed.wav", "/cancelled.wav"}) {
            ::unlink((m_folder + name).c_str());
        }
        ::rmdir(m_folder.c_str());
    }
    // The library stays loaded: its threads may still be finishing a sound.
}

bool EndSoundPlayer::Load() {
    // There is one attempt only: after a failure, every later call returns false without trying
    // again.
    if (m_tried) {
        return m_context != nullptr;
    }
    m_tried = true;
    m_library = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        return false;
    }
    auto create = reinterpret_cast<CreateFunction>(::dlsym(m_library, "ca_context_create"));
    m_play = reinterpret_cast<PlayFunction>(::dlsym(m_library, "ca_context_play"));
    // A failed create may have left a value in m_context, so it is cleared; the library stays
    // open.
    if (!create || !m_play || !::dlsym(m_library, "ca_context_destroy") || create(&m_context) != 0) {
        m_context = nullptr;
        return false;
    }
    return true;
}

std::string EndSoundPlayer::SoundFile(EndSound sound) {
    // The folder is made on first use; if that fails, m_folder stays empty and the next call tries
    // again.
    if (m_folder.empty()) {
        m_folder = TempFolder();
        if (m_folder.empty()) {
            return {};
        }
    }
    const bool completed = sound == EndSound::Completed;
    const std::string path = m_folder + (completed ? "/completed.wav" : "/cancelled.wav");
    // A readable file left from an earlier call is used again instead of being rewritten.
    if (::access(path.c_str(), R_OK) == 0 ||
        WriteFile(path, completed ? kCompletedSound : kCancelledSound,
                  completed ? kCompletedSoundSize : kCancelledSoundSize)) {
        return path;
    }
    return {};
}

bool EndSoundPlayer::Play(EndSound sound) {
    if (!Load()) {
        return false;
    }
    const std::string file = SoundFile(sound);
    if (file.empty()) {
        return false;
    }
    // The call takes id 0 and then name/value pairs; the closing null is passed as a char pointer,
    // the same type as the other values in the list.
    return m_play(m_context, 0, "media.filename", file.c_str(), "media.role", "event",
                  static_cast<const char*>(nullptr)) == 0;
}
