// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

class QHBoxLayout;
class QWidget;

// The top line of the disk information dialogs: the drive type's large icon
// (1197) and the drive as the lists show it (1198).
QHBoxLayout* DiskInfoHeader(QWidget& dialog, std::uint32_t driveTypeIcon, const QString& displayText);
