// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

// Touched from the signal handler: lock-free atomics only.
std::atomic<bool> g_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction g_previous {};

extern "C" void OnInterrupt(int) {
    if (g_pending.exchange(true)) {
        // Second Ctrl-C before the first was dealt with: give the signal its
        // default action. It stays blocked until this handler returns, and then
        // ends the process.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        raise(SIGINT);
    }
}

} // namespace

InterruptCatcher::InterruptCatcher() {
    g_pending.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read learns of the interrupt
    m_installed = sigaction(SIGINT, &action, &g_previous) == 0;
}

InterruptCatcher::~InterruptCatcher() {
    if (m_installed) {
        sigaction(SIGINT, &g_previous, nullptr);
    }
    g_pending.store(false);
}

bool InterruptPending() {
    return g_pending.load();
}

bool TakeInterrupt() {
    return g_pending.exchange(false);
}

} // namespace platform
