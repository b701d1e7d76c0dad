// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operation.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CDiskDrive;

// Operations 6 and 7: overwrite every sector to process of a drive, either with
// one pass of zeros or securely with four passes (0x00, 0xFF, pseudo-random
// bytes, 0x00). The caller has refreshed the drive and passed the protection
// setting on. Every volume of the drive is unmounted before the first write.
// Cancelling ends the current pass and leaves the later ones undone.
class EraseOperation final : public Operation {
public:
    EraseOperation(CDiskDrive& drive, bool secure) : m_drive(drive), m_secure(secure) {}

    OperationCode Code() const override {
        return m_secure ? OperationCode::SecureEraseDisk : OperationCode::EraseDisk;
    }
    std::string StatusName() const override;
    // The drive's counter; each pass counts from 0 to 100 percent.
    const ProgressCounter& Counter() const override;
    int Run(OperationContext& context) override;
    void CloseAfterFailure() override;
    void CancelWaits() override;
    std::optional<OverwrittenPart> Overwritten() const override;

    static constexpr int kSecurePasses = 4;
    // The content of one block of pass `pass` (0-3) of the secure erase; the
    // random pass takes one value of the C library's generator per byte, which
    // the caller seeds once for the whole operation.
    static std::vector<std::uint8_t> PassPattern(int pass, std::size_t blockSize);

private:
    int RunPass(OperationContext& context, int pass, bool last);

    CDiskDrive& m_drive;
    bool m_secure;
    // Written on the worker thread, read on the front end's once it has ended.
    std::atomic<bool> m_writing{false}; // the drive has been opened for writing
    std::atomic<int> m_wholePasses{0};  // passes that covered the whole drive
};
