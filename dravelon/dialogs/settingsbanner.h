// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QFrame;
class QLabel;
class QWidget;

// The banner above the page of a settings dialog: the page's title in bold and
// its description, white on slate blue, at least kMinimumHeight pixels high
// and taller when the description wraps.
struct SettingsBanner {
    static constexpr int kMinimumHeight = 54;

    explicit SettingsBanner(QWidget* parent);

    QFrame* frame;
    QLabel* title;
    QLabel* description;
};
