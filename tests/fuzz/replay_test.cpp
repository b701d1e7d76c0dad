// SPDX-License-Identifier: GPL-3.0-or-later
// Every stored input of every fuzz target runs through the target once: the
// seed corpus and the inputs that once found a fault (regressions/<target>/).
// A target aborts on a broken promise, and the sanitizers of this build report
// what it gets wrong.
#include "fuzzsupport.h"
#include "fuzztargets.h"
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> StoredInputs(const std::string& kind, const std::string& target) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(DRAVELON_FUZZ_DATA) / kind / target;
    if (fs::is_directory(dir)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Names the target in test output.
void PrintTo(const FuzzTarget& target, std::ostream* out) {
    *out << target.name;
}

namespace {

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, StoredInputsPass) {
    const FuzzTarget& target = GetParam();
    const std::vector<fs::path> corpus = StoredInputs("corpus", target.name);
    // Every target starts from seeds of its own.
    EXPECT_FALSE(corpus.empty()) << "no seeds for " << target.name;
    std::vector<fs::path> inputs = corpus;
    const std::vector<fs::path> regressions = StoredInputs("regressions", target.name);
    inputs.insert(inputs.end(), regressions.begin(), regressions.end());
    for (const fs::path& path : inputs) {
        SCOPED_TRACE(path.string());
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path.string());
        EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
