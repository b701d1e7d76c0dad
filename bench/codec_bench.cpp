// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the codec kernels on the reference sample: RLE encode and decode,
// CRC-32, and bzip2 writing and reading a stream through a file.
#include "core/bzip2/parallelcompressor.h"
#include "core/bzip2/paralleldecompressor.h"
#include "core/codec/bzip2.h"
#include "core/codec/crc32.h"
#include "core/codec/rlecoding.h"
#include "referencesample.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The reference sample: 256 MiB in 1 MiB blocks that cycle through zero-filled,
// random and text-like contents.
constexpr std::size_t kSampleBlockSize = std::size_t{1} << 20;
constexpr std::size_t kSampleSize = std::size_t{256} << 20;

int TextureOfBlock(std::size_t index) {
    return static_cast<int>(index % 3);
}

const std::vector<std::uint8_t>& Sample() {
    static const std::vector<std::uint8_t> sample = MakeReferenceSample(kSampleSize);
    return sample;
}

// bzip2 is two orders of magnitude slower than the rest: it gets the first
// 24 MiB (eight rounds of the three textures) so that a run stays short.
constexpr std::size_t kBzip2Size = std::size_t{24} << 20;

std::size_t BlockCount(std::size_t size) {
    return (size + kSampleBlockSize - 1) / kSampleBlockSize;
}

// The RLE benchmarks take an argument: -1 for the whole sample, or a texture
// (0 zero, 1 random, 2 text) for only the blocks of that texture.
std::vector<std::size_t> BlocksOf(benchmark::State& state) {
    std::vector<std::size_t> blocks;
    for (std::size_t i = 0; i < BlockCount(Sample().size()); ++i) {
        if (state.range(0) < 0 || TextureOfBlock(i) == state.range(0)) {
            blocks.push_back(i);
        }
    }
    return blocks;
}

void BM_RleEncode(benchmark::State& state) {
    const auto& sample = Sample();
    const std::vector<std::size_t> blocks = BlocksOf(state);
    std::vector<std::uint8_t> out(RleEncodeBound(kSampleBlockSize));
    std::size_t encoded = 0;
    for (auto _ : state) {
        encoded = 0;
        for (std::size_t i : blocks) {
            encoded += RleEncode(sample.data() + i * kSampleBlockSize, kSampleBlockSize, out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    std::size_t bytes = blocks.size() * kSampleBlockSize;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["ratio_pct"] = 100.0 * static_cast<double>(encoded) / static_cast<double>(bytes);
}

void BM_RleDecode(benchmark::State& state) {
    const auto& sample = Sample();
    std::vector<std::vector<std::uint8_t>> encoded;
    for (std::size_t i : BlocksOf(state)) {
        std::vector<std::uint8_t> b(RleEncodeBound(kSampleBlockSize));
        b.resize(RleEncode(sample.data() + i * kSampleBlockSize, kSampleBlockSize, b.data()));
        encoded.push_back(std::move(b));
    }
    std::vector<std::uint8_t> out(kSampleBlockSize);
    for (auto _ : state) {
        for (const auto& b : encoded) {
            if (RleDecode(b.data(), b.size(), out.data(), out.size()) !=
                static_cast<std::int64_t>(out.size())) {
                state.SkipWithError("decoding failed");
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * encoded.size() * kSampleBlockSize));
}

void BM_Crc32(benchmark::State& state) {
    const auto& sample = Sample();
    std::uint32_t value = 0;
    for (auto _ : state) {
        Crc32 crc;
        for (std::size_t at = 0; at < sample.size(); at += kSampleBlockSize) {
            crc.Update(sample.data() + at, kSampleBlockSize);
        }
        value = crc.Value();
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.size()));
}

std::string TempPath() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/dravelon-bench-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd >= 0) {
        close(fd);
    }
    return path;
}

// Argument 0: the bzip2 library's compressor (one thread), 1: the parallel one.
void BM_Bzip2Write(benchmark::State& state) {
    const auto& sample = Sample();
    std::string path = TempPath();
    SetBzip2CompressorFactory(state.range(0) == 1 ? &MakeParallelBzip2Compressor
                                                  : &MakeLibraryBzip2Compressor);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fclose(f);
        }
        CBZip2 bz;
        if (bz.Open(path, CCompression::kCodecWrite) != 0) {
            state.SkipWithError(bz.Error().Text.c_str());
            break;
        }
        for (std::size_t i = 0; i < BlockCount(kBzip2Size); ++i) {
            bz.Write(sample.data() + i * kSampleBlockSize, kSampleBlockSize);
        }
        if (bz.Close() != 0) {
            state.SkipWithError(bz.Error().Text.c_str());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBzip2Size));
    std::remove(path.c_str());
    SetBzip2CompressorFactory(nullptr);
}

// Read with the parallel reader, as both programs read.
void BM_Bzip2Read(benchmark::State& state) {
    const auto& sample = Sample();
    std::string path = TempPath();
    SetBzip2DecompressorFactory(&MakeParallelBzip2Decompressor);
    {
        CBZip2 bz;
        bz.Open(path, CCompression::kCodecWrite);
        bz.Write(sample.data(), kBzip2Size);
        bz.Close();
    }
    std::vector<std::uint8_t> out(kSampleBlockSize);
    for (auto _ : state) {
        CBZip2 bz;
        if (bz.Open(path, CCompression::kCodecRead) != 0) {
            state.SkipWithError(bz.Error().Text.c_str());
            break;
        }
        for (std::size_t i = 0; i < BlockCount(kBzip2Size); ++i) {
            std::size_t got = 0;
            if (bz.Read(out.data(), out.size(), got) != 0 || got != out.size()) {
                state.SkipWithError("reading failed");
                break;
            }
        }
        bz.Close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBzip2Size));
    std::remove(path.c_str());
    SetBzip2DecompressorFactory(nullptr);
}

} // namespace

// The kernels are single-threaded and CPU-bound: their rates are per CPU second,
// which on an idle machine equals wall time and on a shared one stays comparable.
BENCHMARK(BM_RleEncode)->Unit(benchmark::kMillisecond)->Arg(-1)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_RleDecode)->Unit(benchmark::kMillisecond)->Arg(-1)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bzip2Write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(0)->Arg(1);
BENCHMARK(BM_Bzip2Read)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
