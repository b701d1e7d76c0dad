// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace platform {

// Why the desktop's disk service could not open, unmount or re-read a device
// that the process may not touch itself. The values lie above every errno value,
// so that they travel in the same int as a system error; the device layer
// returns them only where it asked the service.
enum ServiceError : int {
    kServiceMissing = 0x4400,   // no disk service answers on the system bus
    kServiceBusUnreachable,     // the system bus cannot be reached
    kServiceRefused,            // the user is not authorised, and cannot become so
    kServiceNoAgent,            // a password would do, but nothing can ask for it
    kServiceCancelled,          // the password dialog was dismissed, or the wait cancelled
    kServiceTimedOut,           // no answer in time
    kServiceWrongDevice,        // the descriptor handed over is not the device asked for
    kServiceUnknownDevice,      // the service does not know the device (it has gone)
    kServiceNeedsAuthorisation, // asked not to ask: the user's password is needed first
    kServiceErrorEnd,
};

inline bool IsServiceError(int error) {
    return error >= kServiceMissing && error < kServiceErrorEnd;
}

} // namespace platform
