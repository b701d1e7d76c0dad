// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ops/operationcode.h"

// True only for the six enumerators listed; any other value the enum can hold, such as the unused
// 4 or 0, falls past the switch to false.
bool IsKnownOperation(OperationCode code) {
    switch (code) {
    case OperationCode::ReadDisk:
    case OperationCode::WriteDisk:
    case OperationCode::ConvertImage:
    case OperationCode::CheckImage:
    case OperationCode::EraseDisk:
    case OperationCode::SecureEraseDisk:
        return true;
    }
    return false;
}
