// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/progresstexts.h"

#include "core/format/progresscounter.h"
#include "core/frontend/uitext.h"

// Only the block and final events produce a text. Reading, converting, checking and erasing give
// the same text for both events, while writing a disk and the secure erase pick theirs from
// `phase`. Every other event returns an empty string, so the status line keeps what it showed.
std::string StatusText(OperationCode code, const std::string& name, ProgressEvent event,
                       std::uint32_t phase) {
    if (event != ProgressEvent::BlockDone && event != ProgressEvent::FinalUpdate) {
        return {};
    }
    const bool block = event == ProgressEvent::BlockDone;
    switch (code) {
    case OperationCode::ReadDisk:
        return UiText(Msg::ReadingFrom, name);
    case OperationCode::WriteDisk:
        // At the final update of a disk write the last phase's text stays on the status line.
        if (!block) {
            return {};
        }
        // A phase other than writing, formatting or verifying falls through to the empty string
        // below.
        switch (phase) {
        case kPhaseWriting:
            return UiText(Msg::WritingTo, name);
        case kPhaseFormatting:
            return UiText(Msg::FormattingDrive, name);
        case kPhaseVerifying:
            return UiText(Msg::VerifyingDrive, name);
        }
        return {};
    case OperationCode::ConvertImage:
        return UiText(Msg::WritingTo, name);
    case OperationCode::CheckImage:
        return UiText(Msg::CheckingFile, name);
    case OperationCode::EraseDisk:
        return UiText(Msg::ErasingContent, name);
    case OperationCode::SecureEraseDisk:
        // Phases 0 to 3 are shown as passes 1 to 4; for example phase 2 gives pass 3. A higher
        // phase, or the final update, leaves the status line unchanged.
        if (!block || phase > 3) {
            return {};
        }
        return UiText(Msg::ErasingContentPass, name, phase + 1);
    }
    return {};
}

void SetFigures(ProgressDisplay& display, const ProgressCounter& counter, std::uint32_t now) {
    // One snapshot of the counter, so that the texts agree with each other.
    const std::uint32_t start = counter.StartTick();
    const std::uint64_t done = counter.BytesDone();
    const std::uint64_t total = counter.BytesTotal();
    const CValueFormatter formatter = counter.Formatter();
    // ComputeProgress derives the percentage, speed, elapsed and remaining seconds from the start
    // tick, `now` and the two byte counts taken just above.
    const ProgressFigures figures = ComputeProgress(start, now, done, total);

    display.percent = figures.percent;
    // The caption is built from this same text, so the caption and the percentage field cannot
    // show different numbers.
    display.percentText = CValueFormatter::WholePercent(figures.percent);
    display.caption = UiText(Msg::ProgressCaptionValue, display.percentText);
    // The sizes use the counter's own formatter, while speed and durations use the static
    // formatters.
    display.completed = UiText(Msg::ProgressSizes, formatter.Size(done), formatter.Size(total));
    display.speed = CValueFormatter::Speed(figures.bytesPerSecond);
    display.time = UiText(Msg::ProgressTimes, CValueFormatter::Duration(figures.elapsedSeconds),
                          CValueFormatter::Duration(figures.remainingSeconds));
}
