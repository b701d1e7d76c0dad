// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/diskservicereason.h"

#include "platform/serviceerror.h"

// Maps each disk-service code to the message explaining it; any value without a case, such as 0,
// gives Msg::None, which CErrorInfo::SetDeviceError takes as a cue to report a plain system error.
Msg DiskServiceReason(int error) {
    switch (error) {
    case platform::kServiceMissing:
        return Msg::DiskServiceMissing;
    case platform::kServiceBusUnreachable:
        return Msg::DiskServiceBusUnreachable;
    case platform::kServiceRefused:
        return Msg::DiskServiceRefused;
    case platform::kServiceNoAgent:
        return Msg::DiskServiceNoAgent;
    case platform::kServiceCancelled:
        return Msg::DiskServiceCancelled;
    case platform::kServiceTimedOut:
        return Msg::DiskServiceTimedOut;
    case platform::kServiceWrongDevice:
        return Msg::DiskServiceWrongDevice;
    case platform::kServiceUnknownDevice:
        return Msg::DiskServiceUnknownDevice;
    case platform::kServiceNeedsAuthorisation:
        return Msg::DiskServiceNeedsAuthorisation;
    // Ordinary system error numbers land here.
    default:
        return Msg::None;
    }
}
