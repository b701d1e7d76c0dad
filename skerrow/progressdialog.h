// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/userinterface.h"
#include "core/ops/operationcode.h"
#include "core/ops/operationoptions.h"

#include <gtk/gtk.h>

class EndSoundPlayer;
class GtkUserInterface;
class Operation;
class OperationRunner;

// The modal progress dialog of a long operation: the status line, the sizes
// done, the speed and the times, a bar, the percentage in its caption, and
// Cancel. It runs the operation through the shared runner on the runner's
// worker thread, and waits in a main loop of its own until it has ended;
// messages and questions of the worker appear over it.
class ProgressDialog final : public UserInterface {
public:
    // `ui` shows the messages and questions; `sounds` plays the end sound.
    ProgressDialog(GtkUserInterface& ui, EndSoundPlayer& sounds);
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Runs `operation` to its end. Completed, Cancelled or Failed (the worker
    // has shown why).
    OperationResult Run(Operation& operation, const OperationOptions& options);

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool AskYesNo(const std::string& question) override;
    void ProgressChanged(const ProgressDisplay& display) override;
    void PlayEndSound(EndSound sound) override;

private:
    static gboolean OnPoll(gpointer self);
    static gboolean OnWake(gint fd, GIOCondition condition, gpointer self);
    static void OnCancel(GtkWidget* button, gpointer self);
    static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    void Poll();

    GtkUserInterface& m_ui;
    EndSoundPlayer& m_sounds;
    int m_wakeFd = -1; // an eventfd the worker's thread writes to
    GtkWidget* m_dialog = nullptr;
    GtkWidget* m_status = nullptr;
    GtkWidget* m_completed = nullptr;
    GtkWidget* m_speed = nullptr;
    GtkWidget* m_time = nullptr;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_cancel = nullptr;
    OperationRunner* m_runner = nullptr;
    GMainLoop* m_loop = nullptr;
};
