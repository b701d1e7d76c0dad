// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/operationoptions.h"

#include "core/settings/settings.h"

#include <gtest/gtest.h>

namespace {

// Default settings enable sound, reading bad sectors and write verification, use 3 retries and
// turn every floppy option off.
TEST(OperationOptionsTest, DefaultsOfTheSettings) {
    const OperationOptions options = OptionsFromSettings(CSettings());
    EXPECT_TRUE(options.PlaySound);
    EXPECT_TRUE(options.ReadBadSectors);
    EXPECT_EQ(options.RetryCount, 3u);
    EXPECT_FALSE(options.FloppyFormatDisk);
    EXPECT_FALSE(options.FloppyRecreateBad);
    EXPECT_FALSE(options.FloppyVerifyWrite);
    EXPECT_TRUE(options.VerifyWrite);
}

TEST(OperationOptionsTest, TakesEveryFlagAndKeepsTheRetryCountInRange) {
    CSettings settings;
    settings.PlaySound = 0;
    settings.ReadBadSectors = 0;
    settings.FloppyFormatDisk = 1;
    settings.FloppyRecreateBad = 1;
    settings.FloppyVerifyWrite = 1;
    // The settings field VerifyWriteDisk feeds the option VerifyWrite.
    settings.VerifyWriteDisk = 0;
    // Each pair is stored and used count: values are clamped to 1 through 10, so 0 becomes 1 and
    // 25 becomes 10, while 7 and 10 pass unchanged.
    const std::pair<std::uint32_t, std::uint32_t> retries[] = {{0, 1}, {1, 1}, {7, 7}, {10, 10}, {25, 10}};
    for (auto [stored, used] : retries) {
        settings.RetryCount = stored;
        const OperationOptions options = OptionsFromSettings(settings);
        EXPECT_EQ(options.RetryCount, used) << stored;
        EXPECT_FALSE(options.PlaySound);
        EXPECT_FALSE(options.ReadBadSectors);
        EXPECT_TRUE(options.FloppyFormatDisk);
        EXPECT_TRUE(options.FloppyRecreateBad);
        EXPECT_TRUE(options.FloppyVerifyWrite);
        EXPECT_FALSE(options.VerifyWrite);
    }
}

// Whoever fills the options without the settings (the stub) does not verify.
TEST(OperationOptionsTest, VerifyingIsTheSettingsChoice) {
    // Default-constructed options leave verification off, unlike the settings' default.
    EXPECT_FALSE(OperationOptions().VerifyWrite);
}

} // namespace
