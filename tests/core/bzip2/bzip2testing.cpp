// SPDX-License-Identifier: GPL-3.0-or-later
#include "bzip2testing.h"

#include "core/bzip2/parallelreader.h"
#include "core/bzip2/parallelwriter.h"
#include "support/tempdir.h"

#include <bzlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// A deterministic 64-bit generator. Each call adds a fixed odd step to state and then mixes it
// with xor-shifts and multiplications, so one seed always yields the same sequence.
struct Prng {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

std::string Quote(const std::string& path) {
    // Single quotes keep paths with spaces whole in the shell commands below.
    return "'" + path + "'";
}

} // namespace

Bytes RandomBytes(std::size_t n, std::uint64_t seed) {
    Prng prng{seed};
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(prng.Next() >> 24);
    return out;
}

// Any byte equal to the three before it is raised by one, wrapping 255 to 0, so 7,7,7,7 becomes
// 7,7,7,8. The change happens before position i+1 is checked, so later comparisons see the raised
// byte.
Bytes NoRunBytes(std::size_t n, std::uint64_t seed) {
    Bytes out = RandomBytes(n, seed);
    for (std::size_t i = 3; i < n; ++i)
        if (out[i] == out[i - 1] && out[i] == out[i - 2] && out[i] == out[i - 3])
            out[i] = static_cast<std::uint8_t>(out[i] + 1);
    return out;
}

Bytes TextBytes(std::size_t n, std::uint64_t seed) {
    static constexpr std::array<std::string_view, 16> kWords = {
        "the ", "disk ", "image ", "of ",      "sector ", "and ",   "a ",  "drive ",
        "is ",  "to ",   "read ",  "written ", "block, ", "file. ", "in ", "data\n"};
    Prng prng{seed};
    Bytes out;
    out.reserve(n);
    // Whole words are appended until at least n bytes exist, then resize cuts the last word.
    while (out.size() < n) {
        std::string_view w = kWords[prng.Next() % kWords.size()];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(n);
    return out;
}

Bytes Periodic(const std::string& pattern, std::size_t n) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(pattern[i % pattern.size()]);
    return out;
}

Bytes CompressParallel(const Bytes& input, unsigned threads, std::size_t piece) {
    Bytes stream;
    // The sink appends every chunk the writer emits and always reports success.
    bzip2::ParallelWriter writer(
        [&stream](const std::uint8_t* data, std::size_t length) {
            stream.insert(stream.end(), data, data + length);
            return true;
        },
        {threads, 2});
    // Input goes in pieces of piece bytes, the last one shorter. A nonzero status from Write or
    // Close returns empty Bytes.
    for (std::size_t pos = 0; pos < input.size(); pos += piece) {
        std::size_t n = std::min(piece, input.size() - pos);
        if (writer.Write(input.data() + pos, n) != 0)
            return {};
    }
    if (writer.Close() != 0)
        return {};
    return stream;
}

ReadOutcome DecompressParallel(const Bytes& stream, unsigned threads, std::size_t sourcePiece,
                               std::size_t capacity) {
    std::size_t offset = 0;
    bzip2::ParallelReader reader(
        [&](std::uint8_t* buffer, std::size_t cap) -> std::ptrdiff_t {
            // Each call hands over at most sourcePiece bytes, fewer near the end, and 0 once the
            // stream is used up.
            std::size_t n = std::min({cap, sourcePiece, stream.size() - offset});
            if (n > 0)
                std::memcpy(buffer, stream.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        {threads, 2});
    ReadOutcome outcome;
    Bytes buffer(capacity);
    // Reads until a nonzero status or a short read. A read that fills less than capacity is taken
    // as the end of output.
    for (;;) {
        std::size_t got = 0;
        outcome.result = reader.Read(buffer.data(), capacity, &got);
        if (outcome.result != 0)
            break;
        outcome.output.insert(outcome.output.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
        if (got < capacity)
            break;
    }
    // Finished is recorded apart from result so a test can tell a completed stream from one that
    // stopped early.
    outcome.finished = reader.Finished();
    return outcome;
}

bool LibbzDecompress(const Bytes& stream, Bytes& output) {
    output.clear();
    // Zeroed so the allocator fields are null and libbz2 uses its default allocation. Verbosity
    // and small mode are both 0.
    bz_stream bz{};
    if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK)
        return false;
    bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(stream.data()));
    bz.avail_in = static_cast<unsigned>(stream.size());
    std::vector<char> buffer(1 << 20);
    int r = BZ_OK;
    while (r == BZ_OK) {
        bz.next_out = buffer.data();
        bz.avail_out = static_cast<unsigned>(buffer.size());
        r = BZ2_bzDecompress(&bz);
        output.insert(output.end(), buffer.data(), bz.next_out);
        // With no input left and room still free in the output, another call cannot progress. r
        // stays BZ_OK, so the function returns false.
        if (r == BZ_OK && bz.avail_in == 0 && bz.avail_out != 0)
            break; // input exhausted before the end of the stream
    }
    BZ2_bzDecompressEnd(&bz);
    return r == BZ_STREAM_END;
}

Bytes LibbzCompress(const Bytes& input, int level) {
    // Room beyond the input size for data that does not shrink. For 1000 input bytes the buffer is
    // 2020.
    Bytes out(input.size() + input.size() / 50 + 1000);
    unsigned length = static_cast<unsigned>(out.size());
    char none = 0; // the library wants a buffer even for no bytes
    // level is the block size in units of 100k, verbosity is 0 and the work factor is 30.
    int r = BZ2_bzBuffToBuffCompress(
        reinterpret_cast<char*>(out.data()), &length,
        input.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(input.data())),
        static_cast<unsigned>(input.size()), level, 0, 30);
    if (r != BZ_OK)
        return {};
    out.resize(length);
    return out;
}

bool ToolDecompress(const std::string& dir, const Bytes& stream, Bytes& output) {
    std::string in = dir + "/tool-in.bz2", out = dir + "/tool-out";
    WriteWholeFile(in, stream);
    // -dc writes the decompressed bytes to standard output, redirected into out. Any nonzero exit
    // status gives false.
    if (std::system(("bzip2 -dc " + Quote(in) + " > " + Quote(out)).c_str()) != 0)
        return false;
    output = ReadWholeFile(out);
    return true;
}

Bytes ToolCompress(const std::string& dir, const Bytes& input, const std::string& command) {
    std::string in = dir + "/tool-raw", out = dir + "/tool-raw.bz2";
    WriteWholeFile(in, input);
    // command runs as given with input on standard input, so callers can pass their own options.
    if (std::system((command + " < " + Quote(in) + " > " + Quote(out)).c_str()) != 0)
        return {};
    return ReadWholeFile(out);
}

int ToolBlockCount(const std::string& dir, const Bytes& stream) {
    std::string in = dir + "/tool-count.bz2", log = dir + "/tool-count.log";
    WriteWholeFile(in, stream);
    // -tvv tests the stream and writes per-block detail to the log.
    if (std::system(("bzip2 -tvv " + Quote(in) + " 2> " + Quote(log)).c_str()) != 0)
        return -1;
    Bytes text = ReadWholeFile(log);
    std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    int blocks = 0;
    // Each occurrence of "huff+mtf" in the log counts as one block. The search restarts one byte
    // past the last match.
    for (std::size_t pos = view.find("huff+mtf"); pos != std::string_view::npos;
         pos = view.find("huff+mtf", pos + 1))
        ++blocks;
    return blocks;
}
