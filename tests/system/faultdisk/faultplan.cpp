// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultplan.h"

#include <charconv>
#include <sstream>

namespace {

// Counts are kept per named sector: a rule over more than this many sectors is
// a mistake in a test, not a disk.
constexpr std::uint64_t kMostCountedSectors = 1u << 20;

// Accepts only plain decimal digits filling the whole text: "12x" fails on ptr, "-1" or " 1" fail
// in from_chars, and a value past 64 bits fails with result_out_of_range.
bool ParseNumber(const std::string& text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// "100,2047-2048" into inclusive ranges.
bool ParseSectors(const std::string& text, std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges) {
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        // "7" gives (7,7) and "3-9" gives (3,9); "9-3", "-5" and "3-" are rejected, as is an empty
        // item such as the one in "1,,2".
        const std::size_t dash = item.find('-');
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        if (dash == std::string::npos) {
            if (!ParseNumber(item, first)) {
                return false;
            }
            last = first;
        } else if (!ParseNumber(item.substr(0, dash), first) || !ParseNumber(item.substr(dash + 1), last) ||
                   last < first) {
            return false;
        }
        ranges.emplace_back(first, last);
    }
    // A rule must name at least one sector.
    return !ranges.empty();
}

} // namespace

// Builds the new rules in locals and stores them only after every line parsed, so a rejected text
// keeps the old rules, counts and request totals. On failure `problem` holds the offending line.
bool FaultPlan::Parse(const std::string& text, std::string& problem) {
    std::vector<Rule> rules;
    unsigned readDelay = 0;
    unsigned writeDelay = 0;
    std::uint64_t counted = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, argument, times, extra;
        if (!(words >> word) || word.front() == '#') {
            continue;
        }
        // Only a fourth word is read; anything there rejects the line.
        words >> argument >> times >> extra;
        problem = line;
        std::uint64_t value = 0;
        if (word == "read-delay" || word == "write-delay") {
            if (!ParseNumber(argument, value) || value > 60000 || !times.empty()) {
                return false;
            }
            (word == "read-delay" ? readDelay : writeDelay) = static_cast<unsigned>(value);
            continue;
        }
        Kind kind;
        if (word == "read-error") {
            kind = Kind::ReadError;
        } else if (word == "write-error") {
            kind = Kind::WriteError;
        } else if (word == "write-drop") {
            kind = Kind::WriteDrop;
        } else if (word == "write-change") {
            kind = Kind::WriteChange;
        } else {
            return false;
        }
        // A count of 0 is refused because Applies reads times 0 as every time.
        const bool takesTimes = kind == Kind::ReadError || kind == Kind::WriteError;
        std::uint64_t count = 0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
        if (!ParseSectors(argument, ranges) || !extra.empty() ||
            (!times.empty() && (!takesTimes || !ParseNumber(times, count) || count == 0))) {
            return false;
        }
        // The limit sums range sizes, overlaps included: "read-error 0-1048575" names exactly 1 <<
        // 20 sectors and passes; one sector more fails.
        for (const auto& [first, last] : ranges) {
            counted += last - first + 1;
            if (counted > kMostCountedSectors) {
                return false;
            }
            rules.push_back(Rule{kind, first, last, count});
        }
    }
    problem.clear();
    m_rules = std::move(rules);
    m_readDelayMs = readDelay;
    m_writeDelayMs = writeDelay;
    // One zeroed entry per named sector; overlapping ranges share it, and only these sectors are
    // ever counted.
    m_counts.clear();
    for (const Rule& rule : m_rules) {
        for (std::uint64_t sector = rule.first; sector <= rule.last; ++sector) {
            m_counts[sector];
        }
    }
    m_readRequests = 0;
    m_writeRequests = 0;
    return true;
}

// With times 2, the first and second counted accesses match and the third no longer does.
bool FaultPlan::Applies(Kind kind, std::uint64_t sector, std::uint64_t count) const {
    for (const Rule& rule : m_rules) {
        if (rule.kind == kind && sector >= rule.first && sector <= rule.last &&
            (rule.times == 0 || count <= rule.times)) {
            return true;
        }
    }
    return false;
}

// A zero-length request still counts as a request but touches no sector.
bool FaultPlan::ReadFails(std::uint64_t offset, std::uint64_t size) {
    ++m_readRequests;
    if (size == 0) {
        return false;
    }
    const std::uint64_t first = offset / kSectorSize;
    const std::uint64_t last = (offset + size - 1) / kSectorSize;
    bool fails = false;
    // Only named sectors are counted: walk those inside the request.
    for (auto it = m_counts.lower_bound(first); it != m_counts.end() && it->first <= last; ++it) {
        Counts& counts = it->second;
        ++counts.reads;
        fails = Applies(Kind::ReadError, it->first, counts.reads) || fails;
    }
    // A failed request counts as a failed read on every named sector it covers, not only the one
    // whose rule matched.
    if (fails) {
        for (auto it = m_counts.lower_bound(first); it != m_counts.end() && it->first <= last; ++it) {
            ++it->second.failedReads;
        }
    }
    return fails;
}

bool FaultPlan::WriteFails(std::uint64_t offset, std::uint64_t size, std::vector<WriteAction>& actions) {
    ++m_writeRequests;
    actions.clear();
    if (size == 0) {
        return false;
    }
    const std::uint64_t first = offset / kSectorSize;
    const std::uint64_t last = (offset + size - 1) / kSectorSize;
    // One action per sector of the request, indexed from `first`; sectors without a rule stay
    // Store.
    actions.assign(last - first + 1, WriteAction::Store);
    bool fails = false;
    for (auto it = m_counts.lower_bound(first); it != m_counts.end() && it->first <= last; ++it) {
        Counts& counts = it->second;
        ++counts.writes;
        fails = Applies(Kind::WriteError, it->first, counts.writes) || fails;
        // Drop is checked first, so a sector named by both kinds is dropped, and the order in
        // which the rules were given does not change that.
        if (Applies(Kind::WriteDrop, it->first, 1)) {
            actions[it->first - first] = WriteAction::Drop;
        } else if (Applies(Kind::WriteChange, it->first, 1)) {
            actions[it->first - first] = WriteAction::Change;
        }
    }
    if (fails) {
        for (auto it = m_counts.lower_bound(first); it != m_counts.end() && it->first <= last; ++it) {
            ++it->second.failedWrites;
        }
        // A failing write returns no actions, so the caller stores none of it.
        actions.clear();
    }
    return fails;
}

// The text read from the control file lists sectors in ascending order, because m_counts is kept
// sorted.
std::string FaultPlan::Status() const {
    std::ostringstream text;
    text << "read-requests " << m_readRequests << "\n";
    text << "write-requests " << m_writeRequests << "\n";
    for (const auto& [sector, counts] : m_counts) {
        text << "sector " << sector << " reads " << counts.reads << " failed-reads " << counts.failedReads
             << " writes " << counts.writes << " failed-writes " << counts.failedWrites << "\n";
    }
    return text.str();
}
