// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzzsupport.h"

#include "core/bzip2/paralleldecompressor.h"
#include "core/errors/stringtable.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

namespace {

// Owns one directory made by mkdtemp for the object's whole life. Copying is deleted so that
// exactly one destructor removes the folder.
class Scratch {
public:
    Scratch() {
        struct stat st {};
        // Prefers /dev/shm only when it exists as a directory. Otherwise it takes TMPDIR, and an
        // unset or empty TMPDIR falls back to /tmp, giving for example
        // "/tmp/dravelon-fuzz-XXXXXX".
        const char* base =
            stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/dravelon-fuzz-XXXXXX";
        // mkdtemp replaces the six X characters in the buffer itself, so the pattern must be
        // writable and is only copied into m_path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("dravelon fuzz: mkdtemp");
            std::abort();
        }
        m_path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing; a folder that cannot be
        // removed is left behind silently.
        std::filesystem::remove_all(m_path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

void Setup() {
    std::setlocale(LC_ALL, "C");
    CStringTable::Install(DravelonStringTable());
    // Compressed image files are read as both programs read them.
    InstallParallelBzip2Decompressor();
}

const std::string& ScratchDir() {
    // The function-local static is made on the first call and destroyed at normal process exit. An
    // abort from Fail leaves the folder in place.
    static Scratch scratch;
    return scratch.Path();
}

std::string WriteScratchFile(const std::string& name, Input bytes, std::uint64_t zeroTail) {
    std::string path = ScratchDir() + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("dravelon fuzz: open scratch file");
        std::abort();
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from the offset reached. EINTR
    // is retried; any other error or a zero-byte write aborts.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            std::perror("dravelon fuzz: write scratch file");
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    // Extending with ftruncate adds zeros without writing them. For example, 3 bytes with zeroTail
    // 1024 give a file of 1027 bytes.
    if (zeroTail != 0 && ftruncate(fd, static_cast<off_t>(bytes.size() + zeroTail)) != 0) {
        std::perror("dravelon fuzz: extend scratch file");
        std::abort();
    }
    close(fd);
    return path;
}

// Reads byte i into bits 8*i upward. For example {0x34, 0x12, 0xFF} with width 2 returns 0x1234
// and leaves {0xFF}. A one-byte input 0x07 returns 7, and an empty input returns 0 and stays
// empty.
std::uint64_t TakeLe(Input& input, std::size_t width) {
    std::uint64_t value = 0;
    std::size_t n = std::min(width, input.size());
    for (std::size_t i = 0; i < n; ++i) {
        value |= std::uint64_t{input[i]} << (8 * i);
    }
    input = input.subspan(n);
    return value;
}

void Fail(const char* condition, const char* file, int line) {
    // stderr is flushed explicitly before abort, so the message is out before the process stops.
    std::fprintf(stderr, "dravelon fuzz: broken promise at %s:%d: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

void Fail(const char* call, const char* file, int line, int result, const std::string& text) {
    std::fprintf(stderr, "dravelon fuzz: broken promise at %s:%d: %s returned %d: %s\n", file, line, call,
                 result, text.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
