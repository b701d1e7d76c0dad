// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/startup/display.h"

#include "core/frontend/uitext.h"
#include "dravelon/window/windowmessages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

// Helps the program start without a reachable display. MissingDisplayMessage checks the
// environment for a display. ReportUnreachableDisplay installs a handler that turns a fatal Qt
// message into text on standard error and exit code 1. DisplayReached restores the earlier
// handler, so those two must be called in that order.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

QtMessageHandler g_previous = nullptr;

void FatalDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_previous != nullptr) {
            g_previous(type, context, message);
        }
        return;
    }
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s\n%s\n",
                 UiTextNumber(kMsgDisplayUnreachable, display != nullptr ? display : "").c_str(),
                 message.toLocal8Bit().constData());
    // _Exit skips stdio's own flushing, so the text is flushed first.
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

std::string MissingDisplayMessage() {
    if (Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
        return std::string();
    }
    return UiTextNumber(kMsgNoDisplay);
}

void ReportUnreachableDisplay() {
    g_previous = qInstallMessageHandler(FatalDisplayHandler);
}

void DisplayReached() {
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}
