// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interrupt.h"

#include <array>
#include <atomic>
#include <csignal>

namespace platform {

namespace {

// Touched from the signal handler: lock-free atomics only.
std::atomic<bool> g_pending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Ctrl-C, the terminal going away (SIGHUP) and a polite request to end
// (SIGTERM, as `timeout` and `kill` send it) all stop an operation the same
// way, so that no half-made file is left behind.
constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kSignals.size()> g_previous{};

extern "C" void OnInterrupt(int signal) {
    if (g_pending.exchange(true)) {
        // A second one before the first was dealt with: give the signal its
        // default action. It stays blocked until this handler returns, and then
        // ends the process.
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        raise(signal);
    }
}

} // namespace

InterruptCatcher::InterruptCatcher() {
    g_pending.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) {
        sigaddset(&action.sa_mask, signal); // one handler at a time
    }
    action.sa_flags = 0; // no SA_RESTART: a waiting read learns of the interrupt
    m_installed = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        m_installed = sigaction(kSignals[i], &action, &g_previous[i]) == 0 && m_installed;
    }
}

InterruptCatcher::~InterruptCatcher() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &g_previous[i], nullptr);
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
