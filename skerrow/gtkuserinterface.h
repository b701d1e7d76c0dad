// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"

#include <gtk/gtk.h>
#include <string>

// Message boxes and Yes/No questions as GTK dialogs, modal over the wizard (or
// alone before it exists). Every call comes on the GTK thread.
class GtkUserInterface : public UserInterface {
public:
    // `title` is the dialogs' title: the wizard's product name.
    explicit GtkUserInterface(std::string title) : m_title(std::move(title)) {}

    void SetParent(GtkWindow* parent) { m_parent = parent; }
    GtkWindow* Parent() const { return m_parent; }
    const std::string& Title() const { return m_title; }

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    // No is the default answer: Return and Escape both answer No.
    bool AskYesNo(const std::string& question) override;

private:
    std::string m_title;
    GtkWindow* m_parent = nullptr;
};
