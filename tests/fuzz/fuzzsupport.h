// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared pieces of the fuzz targets.
//
// A fuzz target is one function that feeds one input to one reader of outside
// data the way the program does (a file on disk where the program opens a
// file, memory where it decodes from memory) and returns 0. A finding is a
// crash, a sanitizer report, a leak, a hang, or a broken promise of the reader
// checked with FUZZ_CHECK. The same functions run under libFuzzer (the fuzz
// preset) and replay the stored inputs in the ordinary test suite.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Defines the target `name`; tests/fuzz/CMakeLists.txt turns each into a
// libFuzzer program and a case of the replay test.
#define DRAVELON_FUZZ_TARGET(name) int DravelonFuzz_##name(const std::uint8_t* data, std::size_t size)

// Stops the process with a message when a reader broke a promise.
#define FUZZ_CHECK(condition)                                                                                \
    ((condition) ? static_cast<void>(0) : ::fuzz::Fail(#condition, __FILE__, __LINE__))

// The same for a call that must return 0; `text` (the error text the call
// left) is printed with the failure.
#define FUZZ_CHECK_OK(call, text)                                                                            \
    do {                                                                                                     \
        const int fuzzResult = (call);                                                                       \
        if (fuzzResult != 0) {                                                                               \
            ::fuzz::Fail(#call, __FILE__, __LINE__, fuzzResult, (text));                                     \
        }                                                                                                    \
    } while (false)

namespace fuzz {

using Input = std::span<const std::uint8_t>;

// Once per process: the C locale and the main program's string table, so that
// every failure carries its text.
void Setup();

// A private folder of this process (on /dev/shm where it exists), removed when
// the process ends normally.
const std::string& ScratchDir();

// Writes `bytes` to the file `name` in the scratch folder, replacing it, and
// extends it with `zeroTail` zero bytes (a hole, so that large files cost
// nothing). Returns the path. Aborts when the file cannot be written: that is
// the machine's fault, not the input's.
std::string WriteScratchFile(const std::string& name, Input bytes, std::uint64_t zeroTail = 0);

// The little-endian value of the first bytes of `input` (fewer than `width`
// when the input is shorter), and the input after them.
std::uint64_t TakeLe(Input& input, std::size_t width);

[[noreturn]] void Fail(const char* condition, const char* file, int line);
[[noreturn]] void Fail(const char* call, const char* file, int line, int result, const std::string& text);

} // namespace fuzz
