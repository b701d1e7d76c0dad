// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFontMetrics>
#include <QString>

class QWidget;

// Tooltips come from the string table: a control whose number has an entry
// there shows that entry, broken into lines no wider than kTooltipWidth pixels,
// for kTooltipDuration milliseconds, after the program-wide tooltip delay.
inline constexpr int kTooltipWidth = 300;
inline constexpr int kTooltipDuration = 30000;

// The string table's entry for a control number, as the tooltip shows it;
// empty when the table has none.
QString ControlTooltip(int number);

// Gives every numbered control under `root` (and `root` itself) its tooltip.
void RegisterTooltips(QWidget& root);

// Breaks `text` at spaces into lines no wider than `width` pixels in
// `metrics`; a single word wider than that keeps a line of its own. Line breaks
// already in the text stay.
QString WrapToWidth(const QString& text, const QFontMetrics& metrics, int width);

// Makes the application's style take its tooltip delay from the program-wide
// setting, read again for every tooltip. Idempotent.
void InstallTooltipDelayStyle();
