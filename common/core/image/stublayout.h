// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a self-extracting image file's stub is found in the main program and how
// its execution level is set.
//
// The build appends the stub executable (an ELF file) to the main program's
// executable. The stub is the first plausible ELF header at or after
// kStubSearchStart within the first kStubSearchLimit bytes of the main program's
// file, and everything from there to the file's end (at most kStubSearchLimit
// bytes) is the stub.
//
// The stub's execution level lives in one record of its read-only data: the
// 32-byte marker "SKERROW.requestedExecutionLevel=" immediately followed by a
// 32-byte field holding "asInvoker", "highestAvailable" or "requireAdministrator",
// padded with NUL bytes. Building a self-extracting file rewrites the field in its
// copy of the stub, so the stub's size does not change. The stub defines the
// record once, and reads it through a volatile object so that the compiler keeps
// the bytes as they are in the file:
//
//   [[gnu::used]] const volatile StubExecutionLevelRecord g_executionLevel =
//       MakeStubExecutionLevelRecord();
//   ... ExecutionLevelOf(g_executionLevel) ...

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kStubSearchStart = 1024;
// The build sets the limit (DRAVELON_STUB_SEARCH_LIMIT); a build with sanitizers
// needs a wider window than the release build's 5 MiB.
#ifndef DRAVELON_STUB_SEARCH_LIMIT
#define DRAVELON_STUB_SEARCH_LIMIT 5242880
#endif
inline constexpr std::size_t kStubSearchLimit = DRAVELON_STUB_SEARCH_LIMIT;

// The execution levels of the wizard settings' EXECUTIONLEVEL.
enum ExecutionLevel : std::int32_t {
    kAsInvoker = 0,
    kHighestAvailable = 1,
    kRequireAdministrator = 2,
};

// "asInvoker", "highestAvailable", "requireAdministrator"; empty for other numbers.
constexpr std::string_view ExecutionLevelName(std::int32_t level) {
    switch (level) {
    case kAsInvoker:
        return "asInvoker";
    case kHighestAvailable:
        return "highestAvailable";
    case kRequireAdministrator:
        return "requireAdministrator";
    default:
        return {};
    }
}

inline constexpr std::string_view kExecutionLevelMarker = "SKERROW.requestedExecutionLevel=";
inline constexpr std::size_t kExecutionLevelFieldSize = 32;

struct StubExecutionLevelRecord {
    char marker[kExecutionLevelMarker.size()];
    char level[kExecutionLevelFieldSize];
};
static_assert(sizeof(StubExecutionLevelRecord) == kExecutionLevelMarker.size() + kExecutionLevelFieldSize);

// The record as the stub is built with: level "asInvoker".
constexpr StubExecutionLevelRecord MakeStubExecutionLevelRecord() {
    StubExecutionLevelRecord record{};
    for (std::size_t i = 0; i < kExecutionLevelMarker.size(); ++i) {
        record.marker[i] = kExecutionLevelMarker[i];
    }
    std::string_view name = ExecutionLevelName(kAsInvoker);
    for (std::size_t i = 0; i < name.size(); ++i) {
        record.level[i] = name[i];
    }
    return record;
}

// The level text of a record, read byte by byte from memory.
inline std::string ExecutionLevelOf(const volatile StubExecutionLevelRecord& record) {
    std::string text;
    for (std::size_t i = 0; i < kExecutionLevelFieldSize && record.level[i] != '\0'; ++i) {
        text.push_back(record.level[i]);
    }
    return text;
}
