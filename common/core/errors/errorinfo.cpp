// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors/errorinfo.h"

#include "core/errors/diskservicereason.h"
#include "core/errors/stringtable.h"
#include "platform/systemerror.h"

// The text is looked up at each call and copied into Text by Store, so a later change of string
// table leaves stored texts as they were.
std::string_view CErrorInfo::MessageFormat(Msg id) {
    return CStringTable::Current().Text(id);
}

std::string_view CErrorInfo::MessageFormat(int number) {
    return CStringTable::Current().Text(number);
}

void CErrorInfo::SetDeviceError(int error, Msg id, const std::string& name) {
    const Msg reason = DiskServiceReason(error);
    // A service reason is appended on its own line under the message for id, and Code stays 0.
    if (reason == Msg::None) {
        SetError(static_cast<std::uint32_t>(error), id, name);
        return;
    }
    // The service's refusal carries no system error of its own.
    Store(0, "%s\n%s",
          {FormatMessageText(MessageFormat(id), {MessageArg(name)}), std::string(MessageFormat(reason))});
}

void CErrorInfo::Store(std::uint32_t code, std::string_view format, std::initializer_list<MessageArg> args) {
    Code = code;
    Text = ComposeErrorText(code, FormatMessageText(format, args));
}

std::string ComposeErrorText(std::uint32_t code, const std::string& message) {
    if (code == 0) {
        return message;
    }
    // Example: code 5 gives the message, a blank line, the system's text for 5, then "(error:
    // 0x00000005)"; %X takes the code as an unsigned value.
    return FormatMessageText("%s\n\n%s (error: 0x%08X)", {message, platform::SystemErrorText(code), code});
}
