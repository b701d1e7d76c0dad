// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/operationfailure.h"

#include "core/errors/errorinfo.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/ops/operation.h"

// Always hands back `result` unchanged, so a worker can end with `return ReportFailure(...)` after
// the message has been shown.
int ReportFailure(OperationContext& context, const CErrorInfo& error, int result) {
    // Failures are plain message boxes, without an icon.
    context.Ui().ShowMessage(error.Text, MessageIcon::None);
    return result;
}

int ReportFailure(OperationContext& context, const BlockPipeline::Outcome& outcome, const CErrorInfo& error,
                  int result) {
    // For a stage that threw, the exception text carried in `outcome` is shown instead of `error`;
    // every other outcome code falls through to the plain overload above.
    if (outcome.code == BlockPipeline::kThrew) {
        context.Ui().ShowMessage(UiText(Msg::OperationAborted, outcome.exception), MessageIcon::None);
        return result;
    }
    return ReportFailure(context, error, result);
}
