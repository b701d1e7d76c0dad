// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/transfer/blockpipeline.h"

class CErrorInfo;
class OperationContext;

// Shows the failing object's text (or, for a stage that threw, the unexpected
// condition) through the operation's context and returns `result`, for the
// worker to return.
int ReportFailure(OperationContext& context, const CErrorInfo& error, int result);
int ReportFailure(OperationContext& context, const BlockPipeline::Outcome& outcome, const CErrorInfo& error,
                  int result);
