// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sessionend.h"

#include <gio/gio.h>

namespace platform {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSession = "org.freedesktop.login1.Session";
// The calls may wait for the user to type a password into polkit's dialog.
constexpr int kTimeoutMs = 120000;

// Takes the message of `error` and frees it.
bool Fail(GError* error, std::string& text) {
    // The message is copied into `text` before the error is freed.
    text = error && error->message ? error->message : "unknown error";
    if (error) {
        g_error_free(error);
    }
    return false;
}

GVariant* Call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* parameters, const GVariantType* reply, GError** error) {
    // Every call goes to logind with interactive authorization allowed, the long timeout and no
    // cancellable.
    return g_dbus_connection_call_sync(bus, kService, path, interface, method, parameters, reply,
                                       G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION, kTimeoutMs, nullptr,
                                       error);
}

} // namespace

bool RequestSessionEnd(SessionEnd what, std::string& error, const std::string& busAddress) {
    GError* failure = nullptr;
    // An empty address gives the shared system bus; otherwise a private connection to that address
    // is opened as a message bus client.
    GDBusConnection* bus =
        busAddress.empty()
            ? g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &failure)
            : g_dbus_connection_new_for_address_sync(
                  busAddress.c_str(),
                  static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                  nullptr, nullptr, &failure);
    if (!bus) {
        return Fail(failure, error);
    }
    GVariant* reply = nullptr;
    if (what == SessionEnd::LogOff) {
        // "auto": the session of this process, or else the user's graphical one.
        reply = Call(bus, kManagerPath, kManager, "GetSession", g_variant_new("(s)", "auto"),
                     G_VARIANT_TYPE("(o)"), &failure);
        if (reply) {
            const gchar* session = nullptr;
            // "&o" borrows the path from `reply`, so it stays valid only until `reply` is
            // released, which happens after Terminate.
            g_variant_get(reply, "(&o)", &session);
            // A null reply type accepts Terminate's empty answer; on failure `done` is null and
            // `failure` holds the error.
            GVariant* done = Call(bus, session, kSession, "Terminate", nullptr, nullptr, &failure);
            g_variant_unref(reply);
            reply = done;
        }
    } else {
        const char* method = what == SessionEnd::Restart ? "Reboot" : "PowerOff";
        // Interactive: polkit may ask for a password instead of refusing.
        reply = Call(bus, kManagerPath, kManager, method, g_variant_new("(b)", TRUE), nullptr, &failure);
    }
    // The connection is released before the result is checked, since `reply` does not need it.
    g_object_unref(bus);
    if (!reply) {
        return Fail(failure, error);
    }
    g_variant_unref(reply);
    return true;
}

} // namespace platform
