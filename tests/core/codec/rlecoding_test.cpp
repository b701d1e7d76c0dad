// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/rlecoding.h"

#include "rlereference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The coders under test: the one the program uses (on processors with AVX-512
// VBMI2 its encoder packs bytes by masks), the 16-byte vector encoder that
// serves where it cannot, and the word-only fallback.
struct Coder {
    const char* name;
    std::size_t (*encode)(const std::uint8_t*, std::size_t, std::uint8_t*);
    std::int64_t (*decode)(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t);
};
const Coder kCoders[] = {
    {"fast", RleEncode, RleDecode},
    {"vector128", rle_detail::EncodeVector128, RleDecode},
    {"words", rle_detail::EncodeWords, rle_detail::DecodeWords},
};

Bytes Encode(const Coder& coder, const Bytes& in) {
    // Guard bytes after the bound catch a write past it.
    Bytes out(RleEncodeBound(in.size()) + 16, 0xA5);
    std::size_t n = coder.encode(in.data(), in.size(), out.data());
    EXPECT_LE(n, RleMaxEncodedSize(in.size()));
    for (std::size_t k = RleEncodeBound(in.size()); k < out.size(); ++k) {
        EXPECT_EQ(out[k], 0xA5) << coder.name << ": wrote past the bound";
    }
    out.resize(n);
    return out;
}

// Decodes into a buffer of exactly `capacity` bytes inside guard bytes.
std::optional<Bytes> Decode(const Coder& coder, const Bytes& in, std::size_t capacity) {
    Bytes out(capacity + 64, 0x5A);
    std::int64_t n = coder.decode(in.data(), in.size(), out.data() + 32, capacity);
    for (std::size_t k = 0; k < 32; ++k) {
        EXPECT_EQ(out[k], 0x5A) << coder.name << ": wrote before the buffer";
        EXPECT_EQ(out[32 + capacity + k], 0x5A) << coder.name << ": wrote past the capacity";
    }
    if (n < 0) {
        return std::nullopt;
    }
    return Bytes(out.begin() + 32, out.begin() + 32 + n);
}

// Checks both coders against the reference in both directions.
void CheckAgainstReference(const Bytes& in) {
    Bytes expected = ReferenceRleEncode(in);
    for (const Coder& coder : kCoders) {
        SCOPED_TRACE(coder.name);
        Bytes encoded = Encode(coder, in);
        ASSERT_EQ(encoded, expected);
        auto decoded = Decode(coder, encoded, in.size());
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(*decoded, in);
    }
}

Bytes Hex(std::initializer_list<int> v) {
    return Bytes(v.begin(), v.end());
}

TEST(RleCodingTest, ExamplesOfTheFormat) {
    struct Case {
        Bytes in;
        Bytes out;
    } cases[] = {
        {Hex({0x41, 0x41, 0x41, 0x42}), Hex({0x41, 0x41, 0x01, 0x42})},
        {Bytes(300, 0), Hex({0, 0, 0xFF, 0, 0, 0x29})},
        {Bytes(258, 0), Hex({0, 0, 0xFF, 0})},
        {Bytes(257, 7), Hex({7, 7, 0xFF})},
        {Bytes(259, 7), Hex({7, 7, 0xFF, 7, 7, 0})},
        {Hex({0x41, 0x42}), Hex({0x41, 0x42})},
        {Hex({0x41, 0x41}), Hex({0x41, 0x41, 0x00})},
        {Bytes{}, Bytes{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReferenceRleEncode(c.in), c.out);
        for (const Coder& coder : kCoders) {
            EXPECT_EQ(Encode(coder, c.in), c.out) << coder.name << ", " << c.in.size() << " bytes";
            EXPECT_EQ(Decode(coder, c.out, c.in.size()), c.in) << coder.name;
        }
    }
}

TEST(RleCodingTest, WorstCaseIsOneAndAHalfTimesTheInput) {
    Bytes in;
    for (int i = 0; i < 1000; ++i) {
        in.push_back(static_cast<std::uint8_t>(i));
        in.push_back(static_cast<std::uint8_t>(i));
    }
    for (const Coder& coder : kCoders) {
        EXPECT_EQ(Encode(coder, in).size(), RleMaxEncodedSize(in.size()));
    }
    CheckAgainstReference(in);
}

// Runs of every length around the count limits, placed at every offset within a
// vector width of the block's start and end, between literal bytes.
TEST(RleCodingTest, RunsAroundTheLimitsAtBlockEdges) {
    for (std::size_t run = 1; run <= 600; ++run) {
        bool nearLimit = run <= 6 || (run >= 250 && run <= 265) || (run >= 510 && run <= 520) || run == 600;
        if (!nearLimit) {
            continue;
        }
        for (std::size_t before : {0, 1, 2, 15, 16, 17, 31, 32, 33, 40}) {
            for (std::size_t after : {0, 1, 2, 31, 32, 33}) {
                Bytes in;
                for (std::size_t k = 0; k < before; ++k) {
                    in.push_back(static_cast<std::uint8_t>(k * 7 + 1)); // no equal neighbours
                }
                in.insert(in.end(), run, 0xEE);
                for (std::size_t k = 0; k < after; ++k) {
                    in.push_back(static_cast<std::uint8_t>(k * 5 + 3));
                }
                SCOPED_TRACE(testing::Message()
                             << "run " << run << " before " << before << " after " << after);
                CheckAgainstReference(in);
            }
        }
    }
}

// Random inputs of many sizes and textures: uniform bytes, few symbols (many
// short runs), long runs with noise, and text-like bytes.
TEST(RleCodingTest, RandomAndStructuredInputsMatchTheReference) {
    std::mt19937 rng(20240611);
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    for (int round = 0; round < 400; ++round) {
        std::size_t size = round < 100 ? static_cast<std::size_t>(round) : pick(70000);
        Bytes in(size);
        switch (round % 4) {
        case 0:
            for (auto& b : in) {
                b = static_cast<std::uint8_t>(rng());
            }
            break;
        case 1:
            for (auto& b : in) {
                b = static_cast<std::uint8_t>(pick(3));
            }
            break;
        case 2: {
            std::size_t i = 0;
            while (i < size) {
                std::size_t len = std::min<std::size_t>(size - i, pick(2) ? pick(600) : pick(4));
                std::fill_n(in.begin() + static_cast<std::ptrdiff_t>(i), len,
                            static_cast<std::uint8_t>(pick(4)));
                i += len + 1;
                if (i - 1 < size) {
                    in[i - 1] = static_cast<std::uint8_t>(rng());
                }
            }
            break;
        }
        default:
            for (auto& b : in) {
                const char alphabet[] = "eeettaoinshrdl  \n";
                b = static_cast<std::uint8_t>(alphabet[pick(sizeof alphabet - 1)]);
            }
            break;
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << size << " bytes");
        CheckAgainstReference(in);
    }
}

TEST(RleCodingTest, CorruptBlocksAreRefusedWithoutWritingOutside) {
    struct Case {
        const char* what;
        Bytes in;
        std::size_t capacity;
    } cases[] = {
        {"ends after a pair", Hex({1, 2, 3, 3}), 100},
        {"only a pair", Hex({9, 9}), 100},
        {"run longer than the room", Hex({0, 0, 0xFF}), 256},
        {"literal past the room", Hex({1, 2, 3}), 2},
        {"literal after a run past the room", Hex({4, 4, 1, 5}), 3},
        {"nothing fits", Hex({1}), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReferenceRleDecode(c.in, c.capacity), std::nullopt) << c.what;
        for (const Coder& coder : kCoders) {
            EXPECT_EQ(Decode(coder, c.in, c.capacity), std::nullopt) << coder.name << ": " << c.what;
        }
    }
}

// Arbitrary bytes as encoded blocks: the fast decoder must agree with the plain
// one on every verdict, also with the output room cut at every size.
TEST(RleCodingTest, ArbitraryBlocksDecodeLikeTheReference) {
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round) {
        Bytes in(rng() % 300);
        for (auto& b : in) {
            b = static_cast<std::uint8_t>(rng() % (round % 2 ? 4 : 256));
        }
        std::size_t capacity = rng() % 1200;
        auto expected = ReferenceRleDecode(in, capacity);
        for (const Coder& coder : kCoders) {
            ASSERT_EQ(Decode(coder, in, capacity), expected) << coder.name << ", round " << round;
        }
    }
}

} // namespace
