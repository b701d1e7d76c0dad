// SPDX-License-Identifier: GPL-3.0-or-later
// The parallel bzip2 engine as a filter, to time it side by side with bzip2 and
// lbzip2 on the same files:
//   dravelon_pbzip2 -z|-d [-n THREADS] < IN > OUT
#include "core/bzip2/parallelreader.h"
#include "core/bzip2/parallelwriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Writes every byte, retrying after EINTR and resuming after short writes. A write that returns 0
// or fails in any other way returns false, so the loop cannot spin on a descriptor that takes
// nothing.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// A single read, repeated only when a signal interrupts it. It returns the byte count, 0 at end of
// input, or a negative value with errno set.
std::ptrdiff_t ReadSome(int fd, std::uint8_t* buffer, std::size_t capacity) {
    for (;;) {
        ssize_t n = ::read(fd, buffer, capacity);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

} // namespace

int main(int argc, char** argv) {
    bool compress = true;
    unsigned threads = 0;
    // Options are taken in order, so a later -z or -d overrides an earlier one. A trailing -n
    // without a value falls through to the usage message, and a non-numeric value becomes 0
    // through atoi.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-z") == 0)
            compress = true;
        else if (std::strcmp(argv[i], "-d") == 0)
            compress = false;
        else if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            threads = static_cast<unsigned>(std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s -z|-d [-n THREADS] < IN > OUT\n", argv[0]);
            return 2;
        }
    }
    std::vector<std::uint8_t> buffer(1 << 20);
    if (compress) {
        // Compressed output goes straight to standard output, and the sink returns WriteAll's
        // result to the writer.
        bzip2::ParallelWriter writer([](const std::uint8_t* d, std::size_t n) { return WriteAll(1, d, n); },
                                     {threads, 2});
        for (;;) {
            // The input is read in chunks of up to 1 MiB; a negative count is a read error and 0
            // is end of input.
            std::ptrdiff_t n = ReadSome(0, buffer.data(), buffer.size());
            if (n < 0) {
                std::perror("read");
                return 1;
            }
            if (n == 0)
                break;
            if (writer.Write(buffer.data(), static_cast<std::size_t>(n)) != 0) {
                std::fprintf(stderr, "compression failed: %s\n", writer.ErrorDetail().c_str());
                return 1;
            }
        }
        if (writer.Close() != 0) {
            std::fprintf(stderr, "compression failed: %s\n", writer.ErrorDetail().c_str());
            return 1;
        }
        return 0;
    }
    // The reader pulls compressed input from standard input, in whatever amounts it asks for.
    bzip2::ParallelReader reader([](std::uint8_t* b, std::size_t c) { return ReadSome(0, b, c); },
                                 {threads, 2});
    for (;;) {
        std::size_t got = 0;
        if (reader.Read(buffer.data(), buffer.size(), &got) != 0) {
            std::fprintf(stderr, "decompression failed: %s\n", reader.ErrorDetail().c_str());
            return 1;
        }
        // The chunk is written before the end test below, so a final partial chunk still reaches
        // the output.
        if (!WriteAll(1, buffer.data(), got)) {
            std::perror("write");
            return 1;
        }
        // A chunk shorter than the buffer means the data has ended. This includes a 0-byte chunk
        // when the decompressed length is an exact multiple of 1 MiB.
        if (got < buffer.size())
            return 0;
    }
}
