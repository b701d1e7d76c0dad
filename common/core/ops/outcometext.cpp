// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/outcometext.h"

#include "core/format/progresscounter.h"
#include "core/format/valueformatter.h"
#include "core/frontend/uitext.h"

std::string OutcomeText(OperationResult result, const ProgressCounter& counter, std::uint32_t now,
                        const std::optional<OverwrittenPart>& overwritten) {
    const std::uint64_t done = counter.BytesDone();
    const CValueFormatter formatter = counter.Formatter();
    // The figures run from the counter's start tick to `now`; only the completed text uses their
    // elapsed time and speed.
    const ProgressFigures figures = ComputeProgress(counter.StartTick(), now, done, counter.BytesTotal());
    if (result == OperationResult::Completed) {
        return UiText(Msg::OutcomeCompleted, formatter.Size(done),
                      CValueFormatter::Duration(figures.elapsedSeconds),
                      CValueFormatter::Speed(figures.bytesPerSecond));
    }
    const bool cancelled = result == OperationResult::Cancelled;
    std::string text;
    if (counter.BytesTotal() == 0) {
        // Ended before its counter was started: there is no "how far".
        text = UiText(cancelled ? Msg::OutcomeCancelledAtStart : Msg::OutcomeFailedAtStart);
    } else {
        const std::string sizes =
            UiText(Msg::ProgressSizes, formatter.Size(done), formatter.Size(counter.BytesTotal()));
        text = UiText(cancelled ? Msg::OutcomeCancelled : Msg::OutcomeFailed, sizes);
    }
    if (overwritten) {
        // A sector size of 0 is taken as 512, so the division below never divides by zero.
        const std::uint32_t sectorSize = overwritten->bytesPerSector == 0 ? 512 : overwritten->bytesPerSector;
        // Only whole sectors count: 1,500 bytes at 512 bytes a sector give 2 sectors, and the
        // partial third is dropped.
        const std::uint64_t sectors = overwritten->bytes / sectorSize;
        text += ' ';
        // Less than one whole sector written counts as nothing overwritten.
        if (sectors == 0) {
            text += UiText(Msg::OutcomeNothingOverwritten, overwritten->drive);
        } else if (overwritten->bytes >= overwritten->total) {
            text += UiText(Msg::OutcomeWhollyOverwritten, overwritten->drive);
        } else {
            // Names the last whole sector written, counting from 0, and the size of all whole
            // sectors: 2 sectors of 512 bytes give sector 1 and 1,024 bytes.
            text += UiText(Msg::OutcomePartlyOverwritten, overwritten->drive,
                           CValueFormatter::Grouped(sectors - 1), formatter.Size(sectors * sectorSize));
        }
    }
    return text;
}
