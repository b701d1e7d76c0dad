// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// The Help menu's commands that reach the maker's web site. Each refuses with
// a message when the machine is not connected. Their dialogs and messages
// belong to `parent`.

// The version history window.
void RunCheckForUpdates(QWidget* parent);
// The support page in the user's web browser, after asking.
void RunOnlineSupport(QWidget* parent);
// The feedback form.
void RunFeedback(QWidget* parent);
