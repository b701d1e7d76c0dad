// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/messageformat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QSettings;

// The one way into the user's settings store: a per-user INI file kept by
// QSettings for the organisation "Kelvane Software" and the application
// "Dravelon" in the XDG configuration folder. A key is a path below the
// program's own key, its levels joined by "/" ("Settings/Application"); "\"
// is taken as "/" too, and a leading "Software/Kelvane Software/Dravelon" is
// the program's key itself.
//
// Every operation returns a status, 0 for success, and keeps it as the last
// result. Nothing here is ever reported to the user: a value that cannot be
// read yields its default, and a failed write leaves the program working with
// the values it holds. One object per use, on the stack; Close writes what was
// changed to the file (the destructor closes too).
class CMyRegistry {
public:
    static constexpr long kSuccess = 0;
    static constexpr long kNotFound = 2;
    static constexpr long kAccessDenied = 5;
    static constexpr long kInvalidData = 13;
    static constexpr long kBadKey = 1010;
    static constexpr long kNotOpen = 6;

    enum class Access { All, ReadOnly };

    CMyRegistry();
    virtual ~CMyRegistry();
    CMyRegistry(const CMyRegistry&) = delete;
    CMyRegistry& operator=(const CMyRegistry&) = delete;

    void SetAccess(Access access) { m_access = access; }

    // Opens the key made from a printf-style format, creating it when missing.
    template <typename... Args>
    long CreateKey(std::string_view format, const Args&... args) {
        return Open(FormatMessageText(format, {MessageArg(args)...}), true);
    }
    // Opens an existing key; kNotFound when it holds nothing.
    template <typename... Args>
    long OpenKey(std::string_view format, const Args&... args) {
        return Open(FormatMessageText(format, {MessageArg(args)...}), false);
    }
    long CloseKey();
    bool IsOpen() const { return m_settings != nullptr; }

    // A 32-bit number; `value` becomes `defaultValue` when the value is missing
    // or is no number of 32 bits.
    long ReadDword(const std::string& name, std::uint32_t& value, std::uint32_t defaultValue);
    long WriteDword(const std::string& name, std::uint32_t value);
    // A text of any length; `value` becomes `defaultValue` when it is missing.
    long ReadString(const std::string& name, std::string& value, const std::string& defaultValue);
    long WriteString(const std::string& name, const std::string& value);
    // Deletes the named value of the open key, then the sub-key of the same
    // name with everything in it. kNotFound when neither exists.
    long DeleteValue(const std::string& name);
    // Deletes a sub-key of the open key (or of the program's key when none is
    // open) with everything below it. An empty path is kBadKey and touches
    // nothing.
    long DeleteKeyTree(const std::string& subKey);

    long LastResult() const { return m_lastResult; }

    // The key path as the store spells it: "/" between levels, no empty
    // levels, without the program's own key in front.
    static std::string NormalizeKey(std::string_view key);

private:
    long Open(const std::string& key, bool create);
    long Done(long status) { return m_lastResult = status; }
    bool Writable() const { return m_access == Access::All; }

    std::unique_ptr<QSettings> m_settings;
    std::string m_key;
    Access m_access = Access::All;
    long m_lastResult = kSuccess;
    bool m_changed = false;
};
