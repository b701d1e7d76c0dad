// SPDX-License-Identifier: GPL-3.0-or-later
// Streams written on several cores must be standard bzip2: the bzip2 tool and a
// plain single-threaded libbz2 read them back to exactly the input.
#include "bzip2testing.h"

#include "core/bzip2/format.h"
#include "core/bzip2/parallelwriter.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace bzip2;

namespace {

// One input for the writer tests; a negative `blocks` skips the block count check, any other value
// must match what `ToolBlockCount` reports.
struct WriterCase {
    const char* name;
    Bytes input;
    int blocks; // as the bzip2 tool lists them; -1: not checked
};

Bytes RunInsideBlockBoundary() {
    // 899 978 bytes leave room for three more: the fourth copy of 0x55 would need
    // its count byte too, so the run continues in the second block.
    Bytes b = NoRunBytes(kMaxRle1Bytes - 3, 11);
    // A last noise byte of 0x55 would join the run that follows and move its start, so it is
    // changed to a different value.
    if (b.back() == 0x55)
        b.back() = 0x56;
    // After kMaxRle1Bytes - 3 run-free bytes, these 600 copies of 0x55 must spill into a second
    // block, as the case's expected count of 2 requires.
    b.insert(b.end(), 600, 0x55);
    return b;
}

Bytes LongRuns() {
    // The zeros are followed by runs of lengths 1 to 400, each of the byte value of its length
    // cast to uint8_t: lengths above 255 wrap, so 256 gives value 0. Neighbouring runs still
    // differ in value.
    Bytes b(30u << 20, 0); // a region of zeros much larger than a block's input
    for (int len = 1; len <= 400; ++len)
        b.insert(b.end(), static_cast<std::size_t>(len), static_cast<std::uint8_t>(len));
    b.insert(b.end(), 5u << 20, 0xFF);
    return b;
}

// Inputs with the block counts the tool must list. Two of them, kMaxRle1Bytes and kMaxRle1Bytes +
// 1 run-free bytes, pin the exact point where a second block begins.
std::vector<WriterCase> Cases() {
    return {
        {"empty", {}, 0},
        {"one byte", {0x41}, 1},
        {"exactly one block", NoRunBytes(kMaxRle1Bytes, 5), 1},
        {"one byte more than a block", NoRunBytes(kMaxRle1Bytes + 1, 5), 2},
        {"block boundary inside a run", RunInsideBlockBoundary(), 2},
        {"long runs", LongRuns(), -1},
        {"random data", RandomBytes(2u << 20, 7), 3},
        {"periodic ab", Periodic("ab", 1u << 20), 2},
        {"periodic with runs", Periodic(std::string("\0\0\0\0\0\0\xfb", 7), 3u << 20), -1},
        {"one byte value", Bytes(5u << 20, 'x'), 1},
        {"text in several blocks", TextBytes(3u << 20, 9), 4},
    };
}

} // namespace

TEST(Bzip2ParallelWriter, StandardToolsReadTheStream) {
    TempDir dir;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        Bytes stream = CompressParallel(c.input, 2);
        // Fourteen bytes are the smallest possible stream: the header and the end-of-stream marker
        // of an empty input.
        ASSERT_GE(stream.size(), 14u);
        EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "BZh9");

        Bytes viaLibrary;
        ASSERT_TRUE(LibbzDecompress(stream, viaLibrary));
        EXPECT_TRUE(viaLibrary == c.input);

        Bytes viaTool;
        ASSERT_TRUE(ToolDecompress(dir.Path(), stream, viaTool));
        EXPECT_TRUE(viaTool == c.input);

        if (c.blocks >= 0) {
            EXPECT_EQ(ToolBlockCount(dir.Path(), stream), c.blocks);
        }
    }
}

TEST(Bzip2ParallelWriter, EmptyInputIsTheLibrarysEmptyStream) {
    // The empty stream must match libbz2's level-9 output byte for byte.
    EXPECT_EQ(CompressParallel({}, 2), LibbzCompress({}, 9));
}

TEST(Bzip2ParallelWriter, OutputDoesNotDependOnThreadsOrPieces) {
    Bytes input = TextBytes(2u << 20, 21);
    input.insert(input.end(), 100000, 0);
    Bytes reference = CompressParallel(input, 2);
    // The same bytes must come out for any thread count and any piece size. A piece of 1 hands the
    // writer a single byte per call.
    EXPECT_EQ(CompressParallel(input, 1, 7777), reference);
    EXPECT_EQ(CompressParallel(input, 3, 65537), reference);
    Bytes small = TextBytes(5000, 22);
    EXPECT_EQ(CompressParallel(small, 2, 1), CompressParallel(small, 1));
}

TEST(Bzip2ParallelWriter, CompressesAboutAsWellAsTheLibrary) {
    for (const Bytes& input : {TextBytes(2u << 20, 31), RandomBytes(1u << 20, 32)}) {
        double ours = static_cast<double>(CompressParallel(input, 2).size());
        double library = static_cast<double>(LibbzCompress(input, 9).size());
        // The writer may produce at most 3% more than libbz2 at level 9, on text and on random
        // data.
        EXPECT_LT(ours, library * 1.03);
    }
}

TEST(Bzip2ParallelWriter, SinkFailureIsReportedAndFinal) {
    int calls = 0;
    // The sink accepts only its first call: `++calls < 2` is true for call 1 and false from call 2
    // on.
    ParallelWriter writer([&calls](const std::uint8_t*, std::size_t) { return ++calls < 2; }, {2, 2});
    Bytes input = RandomBytes(4u << 20, 41);
    int result = 0;
    for (std::size_t pos = 0; pos < input.size() && result == 0; pos += 1 << 20)
        result = writer.Write(input.data() + pos, 1 << 20);
    if (result == 0)
        result = writer.Close();
    EXPECT_EQ(result, ParallelWriter::kSinkFailed);
    EXPECT_FALSE(writer.ErrorDetail().empty());
    // After the failure, each further Write and Close returns the same kSinkFailed.
    EXPECT_EQ(writer.Write(input.data(), 10), ParallelWriter::kSinkFailed);
    EXPECT_EQ(writer.Close(), ParallelWriter::kSinkFailed);
}

TEST(Bzip2ParallelWriter, AbandonedStreamStopsCleanly) {
    Bytes sink;
    {
        ParallelWriter writer(
            [&sink](const std::uint8_t* d, std::size_t n) {
                sink.insert(sink.end(), d, d + n);
                return true;
            },
            {2, 2});
        Bytes input = TextBytes(4u << 20, 51);
        ASSERT_EQ(writer.Write(input.data(), input.size()), 0);
    } // destroyed without Close
    std::size_t size = sink.size();
    // A writer destroyed without Close must not have emitted all the input's worth of output, nor
    // a stream libbz2 accepts as complete.
    EXPECT_LT(size, 4u << 20);
    Bytes decoded;
    EXPECT_FALSE(LibbzDecompress(sink, decoded)) << "an abandoned stream must not look complete";
}
