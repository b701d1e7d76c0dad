// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The faults a fault disk plays, written as lines of text, one rule a line:
//
//   read-error SECTORS [N]   a read touching one of these sectors fails (EIO);
//                            with N only the first N reads of each, then it
//                            reads well again
//   write-error SECTORS [N]  the same for writes
//   write-drop SECTORS       writes to these sectors are acknowledged and not
//                            stored
//   write-change SECTORS     writes to these sectors are stored with the first
//                            byte of each sector inverted
//   read-delay MS            every read request waits this long first
//   write-delay MS           every write request waits this long first
//
// SECTORS is a list of sector numbers and ranges, "100,2047-2048". Sectors
// are 512 bytes, counted from 0. Empty lines and lines starting with "#" are
// skipped.
//
// A plan also counts, for every sector a rule names, the read and write
// requests that touched it and how many of them failed. Not thread-safe: the
// program serialises the calls.
class FaultPlan {
public:
    static constexpr std::uint64_t kSectorSize = 512;

    // Replaces the rules with those of `text` and clears the counts. False, with
    // the offending line in `problem`, when a line is not understood; the plan
    // is then unchanged.
    bool Parse(const std::string& text, std::string& problem);

    // A read request of `size` bytes at byte `offset`: true when it fails.
    // Counts the request for every sector it touches.
    bool ReadFails(std::uint64_t offset, std::uint64_t size);

    // What a write request does to each sector it touches.
    enum class WriteAction { Store, Drop, Change };
    // A write request: true when it fails as a whole. Otherwise `actions` gets
    // one entry per sector touched, from the first.
    bool WriteFails(std::uint64_t offset, std::uint64_t size, std::vector<WriteAction>& actions);

    unsigned ReadDelayMs() const { return m_readDelayMs; }
    unsigned WriteDelayMs() const { return m_writeDelayMs; }

    // The counts as text, one line a counted sector,
    //   "sector 100 reads 4 failed-reads 4 writes 0 failed-writes 0",
    // after the lines "read-requests N" and "write-requests N".
    std::string Status() const;

private:
    enum class Kind { ReadError, WriteError, WriteDrop, WriteChange };
    struct Rule {
        Kind kind;
        std::uint64_t first;
        std::uint64_t last;  // inclusive
        std::uint64_t times; // 0: every request
    };
    struct Counts {
        std::uint64_t reads = 0;
        std::uint64_t failedReads = 0;
        std::uint64_t writes = 0;
        std::uint64_t failedWrites = 0;
    };

    // Whether a rule of `kind` applies to the request number `count` (counted
    // from 1) touching `sector`.
    bool Applies(Kind kind, std::uint64_t sector, std::uint64_t count) const;

    std::vector<Rule> m_rules;
    std::map<std::uint64_t, Counts> m_counts;
    unsigned m_readDelayMs = 0;
    unsigned m_writeDelayMs = 0;
    std::uint64_t m_readRequests = 0;
    std::uint64_t m_writeRequests = 0;
};
