// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ops/operationcode.h"
#include "core/ops/operationoptions.h"
#include "core/ops/outcometext.h"

#include <cstdint>
#include <optional>
#include <string>

class ProgressCounter;
class UserInterface;

// What a worker sees of the runner while it runs on the worker thread.
class OperationContext {
public:
    virtual ~OperationContext() = default;

    // Reports progress. The worker sends Starting first, BlockDone after every
    // block (with its phase) and FinalUpdate after its block loop.
    virtual void Post(ProgressEvent event, std::uint32_t phase) = 0;
    void PostStarting() { Post(ProgressEvent::Starting, 0); }
    void PostBlockDone(std::uint32_t phase = 0) { Post(ProgressEvent::BlockDone, phase); }
    void PostFinalUpdate() { Post(ProgressEvent::FinalUpdate, 0); }

    // The user asked to cancel. Polled after every block: when set, the worker
    // leaves its loop and finishes normally (closes its files, returns 0).
    virtual bool CancelRequested() const = 0;

    virtual const OperationOptions& Options() const = 0;

    // Messages and questions for the user. The call is carried out by the front
    // end's thread and returns when the user has answered.
    virtual UserInterface& Ui() = 0;
};

// One long operation: the worker of an operation code together with the
// objects it works on, which the caller owns for the whole run. Read disk,
// write disk, convert, check and erase each implement this.
class Operation {
public:
    virtual ~Operation() = default;

    virtual OperationCode Code() const = 0;

    // The name the status line shows: the source drive's name for ReadDisk, the
    // destination drive's for WriteDisk, the destination file's path for
    // ConvertImage, the file's path for CheckImage, the drive's name for the
    // erase operations. Asked once, on the front end's thread, before the worker
    // starts.
    virtual std::string StatusName() const = 0;

    // The counter the display follows: the image file's for read, write,
    // convert and check, the drive's for the erase operations. The front end
    // reads its atomics while the worker advances (and may restart) it.
    virtual const ProgressCounter& Counter() const = 0;

    // The worker, on the worker thread. Returns 0 when it finished, also after a
    // cancel; a negative number for a failure, after it has shown the failing
    // object's message through the context.
    virtual int Run(OperationContext& context) = 0;

    // Called on the front end's thread after a failure, once the worker has
    // ended: closes the objects the operation used.
    virtual void CloseAfterFailure() {}

    // Called on the front end's thread when the user cancels, while the worker
    // may run: ends a wait of the worker that polling the cancel request cannot
    // reach (the desktop's disk service waiting for the user's password).
    virtual void CancelWaits() {}

    // For the operations that write to a drive: how much of it they have
    // overwritten, asked on the front end's thread once the worker has ended.
    virtual std::optional<OverwrittenPart> Overwritten() const { return std::nullopt; }
};
