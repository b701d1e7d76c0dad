// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/eraseoperation.h"

#include "core/tasks/erasetask.h"
#include "opsfixture.h"

#include <cstdlib>

namespace {

// A 1500-sector drive (768 000 bytes) split into 9 KiB blocks, so the last of the 84 blocks holds
// only 3 072 bytes and the short tail is exercised.
class EraseTest : public OpsFixture {
protected:
    static constexpr std::uint64_t kSectors = 1500;
    static constexpr std::uint32_t kBlock = 9 * 1024;

    void SetUp() override { AddDisk("sdb", kSectors); }

    // Erases /dev/sdb (blocks of kBlock bytes) with the worker alone.
    int Erase(bool secure, TestContext& context) {
        CDiskDrive drive = Physical("/dev/sdb");
        // The drive's buffer size is the transfer block size, so this sets the 9 216-byte blocks
        // that the block counts below rely on.
        drive.Info().BUFFERSIZE = kBlock;
        EraseOperation operation(drive, secure);
        int rc = operation.Run(context);
        // CloseAfterFailure runs only after a failure; a cancelled run still returns 0 and skips
        // it.
        if (rc != 0) {
            operation.CloseAfterFailure();
        }
        return rc;
    }

    // Cancels once pass `pass` (0-3) has written its last block.
    static void CancelAfterPass(TestContext& context, std::uint32_t pass) {
        // The counter lives in the mutable lambda and counts only this pass's BlockDone events:
        // ceil(768000 / 9216) = 84, so the 84th sets cancel and no later pass starts.
        context.onPost = [&context, pass, blocks = 0](ProgressEvent event, std::uint32_t phase) mutable {
            if (event == ProgressEvent::BlockDone && phase == pass &&
                ++blocks == static_cast<int>((kSectors * 512 + kBlock - 1) / kBlock)) {
                context.cancel = true;
            }
        };
    }
};

TEST_F(EraseTest, OnePassOfZeros) {
    TestContext context;
    ASSERT_EQ(Erase(false, context), 0);
    EXPECT_EQ(DeviceBytes("sdb"), Bytes(kSectors * 512, 0));
    EXPECT_EQ(context.Count(ProgressEvent::BlockDone, 0), 84);
    // At least one reread of the drive must follow the erase.
    EXPECT_GE(m_system.Get("sdb").rereads, 1);
}

TEST_F(EraseTest, SecureErasePasses) {
    {
        // After the second pass every byte is 0xFF.
        TestContext context;
        CancelAfterPass(context, 1);
        // Cancelling returns 0, not a failure; the drive keeps whatever the last finished pass
        // wrote.
        ASSERT_EQ(Erase(true, context), 0);
        EXPECT_EQ(DeviceBytes("sdb"), Bytes(kSectors * 512, 0xFF));
        EXPECT_EQ(context.Count(ProgressEvent::BlockDone, 2), 0); // passes 3 and 4 undone
    }
    {
        // The third pass writes the same generator bytes at every block position:
        // the first values after seeding with 0, one per byte.
        TestContext context;
        CancelAfterPass(context, 2);
        ASSERT_EQ(Erase(true, context), 0);
        // Rebuilds the block the third pass is expected to write: seed 0, one rand() value per
        // byte, low 8 bits kept.
        std::srand(0);
        Bytes block(kBlock);
        for (std::uint8_t& byte : block) {
            byte = static_cast<std::uint8_t>(std::rand() & 0xFF);
        }
        const Bytes disk = DeviceBytes("sdb");
        for (std::uint64_t at = 0; at < disk.size(); at += kBlock) {
            const std::uint64_t end = std::min<std::uint64_t>(at + kBlock, disk.size());
            // The short last block (3 072 bytes) must match the first 3 072 bytes of the generated
            // block.
            ASSERT_EQ(Part(disk, at, end), Part(block, 0, end - at)) << "block at " << at;
        }
    }
    {
        TestContext context;
        ASSERT_EQ(Erase(true, context), 0);
        EXPECT_EQ(DeviceBytes("sdb"), Bytes(kSectors * 512, 0));
        for (std::uint32_t pass = 0; pass < 4; ++pass) {
            EXPECT_EQ(context.Count(ProgressEvent::BlockDone, pass), 84) << pass;
        }
        EXPECT_EQ(context.Count(ProgressEvent::Starting), 1);
        // One Starting event for the whole erase, but one FinalUpdate for each of the four passes.
        EXPECT_EQ(context.Count(ProgressEvent::FinalUpdate), 4);
    }
}

TEST_F(EraseTest, ProtectedDriveIsRefusedAtOpen) {
    // Listing /dev/sdb as a system path makes the open refuse it, so the drive is never opened for
    // writing.
    m_system.systemPaths = {"/dev/sdb"};
    const Bytes before = DeviceBytes("sdb");
    TestContext context;
    EXPECT_LT(Erase(false, context), 0);
    ASSERT_EQ(context.ui.messages.size(), 1u);
    EXPECT_EQ(context.ui.messages[0].rfind("For security reasons /dev/sdb", 0), 0u);
    EXPECT_EQ(DeviceBytes("sdb"), before);
    EXPECT_EQ(m_system.Get("sdb").writeOpens, 0);
}

TEST_F(EraseTest, PreparationQuestion) {
    for (std::uint32_t confirmWrite : {0u, 1u}) {
        m_settings.ConfirmWrite = confirmWrite;
        RecordingUi ui;
        CDiskDrive drive(m_system);
        ASSERT_EQ(drive.InitPhysical("/dev/sdb"), 0);
        // The worker is not run: whether it would be is what counts.
        bool ran = false;
        const OperationRun run = [&](Operation&, const OperationOptions&) {
            ran = true;
            return OperationResult::Completed;
        };
        EraseTask({ui, m_settings, run}).Run(EraseRequest{}, GivenDrive(drive));
        // Without ConfirmWrite the worker runs unasked; with it, one question is asked and the
        // worker does not run.
        EXPECT_EQ(ran, confirmWrite == 0);
        EXPECT_EQ(ui.questions.size(), confirmWrite);
        if (confirmWrite) {
            // 750.00 kB is the drive's 768 000 bytes divided by 1024.
            EXPECT_EQ(ui.questions[0].rfind("This will overwrite the content of /dev/sdb [sdb1] [750.00 "
                                            "kB].\nDo you want to continue?",
                                            0),
                      0u)
                << ui.questions[0];
        }
    }
}

} // namespace
