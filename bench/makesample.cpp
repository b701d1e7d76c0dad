// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the reference sample of the codec benchmarks to a file:
//   dravelon_make_sample FILE [MIB]   (default 256 MiB)
#include "referencesample.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [MIB]\n", argv[0]);
        return 2;
    }
    std::size_t mib = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 256;
    std::vector<std::uint8_t> sample = MakeReferenceSample(mib << 20);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(sample.data(), 1, sample.size(), f) == sample.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::perror(argv[1]);
    return ok ? 0 : 1;
}
