// SPDX-License-Identifier: GPL-3.0-or-later
// The parallel bzip2 engine on the reference sample (256 MiB cycling zero,
// random and text-like 1 MiB blocks), with 1 and 2 worker threads, and libbz2's
// single-threaded stream calls on the same bytes for scale. bench/bzip2_vs_tools.sh
// times the standard command-line tools on the same sample.
#include "core/bzip2/parallelreader.h"
#include "core/bzip2/parallelwriter.h"
#include "referencesample.h"

#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <algorithm>
#include <cstring>

namespace {

// 256 MiB, i.e. 268,435,456 bytes. That is an exact multiple of kPiece, so the sample splits into
// 256 whole pieces and the std::min calls below never shorten the last one.
constexpr std::size_t kSampleSize = std::size_t(256) << 20;
constexpr std::size_t kPiece = std::size_t(1) << 20;

// Built once on first use and shared by every benchmark. Each benchmark fetches it before its
// timed loop, so generating the sample is never timed.
const std::vector<std::uint8_t>& Sample() {
    static const std::vector<std::uint8_t> sample = MakeReferenceSample(kSampleSize);
    return sample;
}

// Compresses the sample into memory: the writer's sink appends each output chunk to `stream` and
// accepts it by returning true. Input goes in as 1 MiB pieces, and Close comes last so the writer
// hands over its remaining output. The results of Write and Close are not checked here.
std::vector<std::uint8_t> Compress(unsigned threads) {
    std::vector<std::uint8_t> stream;
    bzip2::ParallelWriter writer(
        [&stream](const std::uint8_t* d, std::size_t n) {
            stream.insert(stream.end(), d, d + n);
            return true;
        },
        {threads, 2});
    const auto& sample = Sample();
    for (std::size_t pos = 0; pos < sample.size(); pos += kPiece)
        writer.Write(sample.data() + pos, std::min(kPiece, sample.size() - pos));
    writer.Close();
    return stream;
}

// The compressed sample is made once with Compress(0) and reused by both read benchmarks, so
// compression time never enters a read measurement.
const std::vector<std::uint8_t>& Stream() {
    static const std::vector<std::uint8_t> stream = Compress(0);
    return stream;
}

void BM_ParallelWrite(benchmark::State& state) {
    const auto& sample = Sample();
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::size_t out = 0;
    for (auto _ : state) {
        bzip2::ParallelWriter writer(
            [&out](const std::uint8_t*, std::size_t n) {
                out += n;
                return true;
            },
            {threads, 2});
        for (std::size_t pos = 0; pos < sample.size(); pos += kPiece)
            writer.Write(sample.data() + pos, std::min(kPiece, sample.size() - pos));
        if (writer.Close() != 0)
            state.SkipWithError("compression failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.size()));
    // Compressed bytes over input bytes, both summed over all iterations. For example, 64 MiB out
    // of 256 MiB in gives 0.25.
    state.counters["ratio"] =
        static_cast<double>(out) / static_cast<double>(state.iterations() * sample.size());
}
// One iteration per thread count. Wall time is reported because the work also runs on worker
// threads, not only on the calling thread.
BENCHMARK(BM_ParallelWrite)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParallelRead(benchmark::State& state) {
    const auto& stream = Stream();
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::vector<std::uint8_t> buffer(kPiece);
    for (auto _ : state) {
        std::size_t offset = 0, total = 0;
        bzip2::ParallelReader reader(
            [&](std::uint8_t* b, std::size_t cap) -> std::ptrdiff_t {
                std::size_t n = std::min(cap, stream.size() - offset);
                std::memcpy(b, stream.data() + offset, n);
                offset += n;
                return static_cast<std::ptrdiff_t>(n);
            },
            {threads, 2});
        for (;;) {
            std::size_t got = 0;
            if (reader.Read(buffer.data(), buffer.size(), &got) != 0) {
                state.SkipWithError("decompression failed");
                break;
            }
            total += got;
            // A short read marks the end. The 256 MiB sample fills 256 full 1 MiB reads, so a
            // 257th read returns 0 and ends the loop.
            if (got < buffer.size())
                break;
        }
        // Every iteration must reproduce exactly the sample's length; a shorter or longer result
        // is reported as an error.
        if (total != kSampleSize)
            state.SkipWithError("wrong length");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSampleSize));
}
BENCHMARK(BM_ParallelRead)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// libbz2's own single-threaded reader on the same stream, for scale.
void BM_LibraryRead(benchmark::State& state) {
    const auto& stream = Stream();
    std::vector<char> buffer(kPiece);
    for (auto _ : state) {
        bz_stream bz{};
        // Verbosity 0 and small 0, which selects the library's normal decoder rather than its
        // reduced-memory one.
        BZ2_bzDecompressInit(&bz, 0, 0);
        bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(stream.data()));
        bz.avail_in = static_cast<unsigned>(stream.size());
        int r = BZ_OK;
        // The output buffer is reset each round and its bytes are discarded. The loop stops at
        // BZ_STREAM_END or at any error code, and the check below tells the two apart.
        while (r == BZ_OK) {
            bz.next_out = buffer.data();
            bz.avail_out = static_cast<unsigned>(buffer.size());
            r = BZ2_bzDecompress(&bz);
        }
        BZ2_bzDecompressEnd(&bz);
        if (r != BZ_STREAM_END)
            state.SkipWithError("decompression failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSampleSize));
}
BENCHMARK(BM_LibraryRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
