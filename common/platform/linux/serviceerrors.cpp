// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/serviceerrors.h"

#include "platform/serviceerror.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

struct NamedError {
    std::string_view name;
    int error;
};

// Answers of the message bus and of the disk service that say more than the
// service's text. NotAuthorizedCanObtain depends on the request and is decided
// below.
constexpr NamedError kNamedErrors[] = {
    // Nobody owns the service's name, or the bus could not start it.
    {"org.freedesktop.DBus.Error.ServiceUnknown", kServiceMissing},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", kServiceMissing},
    {"org.freedesktop.DBus.Error.Spawn.ServiceNotFound", kServiceMissing},
    {"org.freedesktop.DBus.Error.Spawn.ExecFailed", kServiceMissing},
    {"org.freedesktop.DBus.Error.Spawn.ChildExited", kServiceMissing},
    {"org.freedesktop.DBus.Error.Spawn.Failed", kServiceMissing},
    {"org.freedesktop.DBus.Error.NoReply", kServiceTimedOut},
    {"org.freedesktop.DBus.Error.Timeout", kServiceTimedOut},
    {"org.freedesktop.DBus.Error.TimedOut", kServiceTimedOut},
    {"org.freedesktop.DBus.Error.NoServer", kServiceBusUnreachable},
    {"org.freedesktop.DBus.Error.Disconnected", kServiceBusUnreachable},
    // The bus's own policy forbids the call.
    {"org.freedesktop.DBus.Error.AccessDenied", kServiceRefused},
    // The device's object went between finding it and calling it.
    {"org.freedesktop.DBus.Error.UnknownObject", kServiceUnknownDevice},
    {"org.freedesktop.DBus.Error.UnknownInterface", kServiceUnknownDevice},
    {"org.freedesktop.DBus.Error.UnknownMethod", kServiceUnknownDevice},
    {"org.freedesktop.UDisks2.Error.NotAuthorized", kServiceRefused},
    {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", kServiceCancelled},
    {"org.freedesktop.UDisks2.Error.Cancelled", kServiceCancelled},
    {"org.freedesktop.UDisks2.Error.Timedout", kServiceTimedOut},
    {"org.freedesktop.UDisks2.Error.DeviceBusy", EBUSY},
    {"org.freedesktop.UDisks2.Error.NotSupported", EOPNOTSUPP},
    // What the system answers when unmounting something not mounted.
    {"org.freedesktop.UDisks2.Error.NotMounted", EINVAL},
};

} // namespace

int ServiceErrorFromReply(const std::string& name, const std::string& message, bool mayAsk) {
    if (name == "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain") {
        // A request that let polkit ask is refused this way only when nothing
        // could ask: no authentication agent serves the user.
        return mayAsk ? kServiceNoAgent : kServiceNeedsAuthorisation;
    }
    for (const NamedError& known : kNamedErrors) {
        if (name == known.name) {
            return known.error;
        }
    }
    return ErrnoFromServiceMessage(message);
}

int ErrnoFromServiceMessage(const std::string& message) {
    // The service ends the text of a failed system call with the C library's
    // description of its errno value, untranslated where it runs in the "C"
    // locale; a translated one is not recognised.
    const std::size_t colon = message.rfind(": ");
    if (colon == std::string::npos) {
        return EIO;
    }
    std::string_view tail(message);
    tail.remove_prefix(colon + 2);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' ' || tail.back() == '.')) {
        tail.remove_suffix(1);
    }
    for (int code = 1; code < 256; ++code) {
        const char* description = strerrordesc_np(code);
        if (description && tail == description) {
            return code;
        }
    }
    return EIO;
}

} // namespace platform
