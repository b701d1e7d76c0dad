// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/progressdialog.h"

#include "core/frontend/uitext.h"
#include "core/ops/operationrunner.h"
#include "core/wizard/stubmessages.h"
#include "core/wizard/stubpages.h"
#include "skerrow/endsound.h"
#include "skerrow/gtkuserinterface.h"

#include <cstdint>
#include <glib-unix.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Puts the caption in column 0 and an empty, expanding value label in column 1, and returns the
// value label for later updates. Middle ellipsizing keeps both ends of a long text visible.
GtkWidget* AddRow(GtkGrid* grid, int row, int label) {
    GtkWidget* name = gtk_label_new(UiTextNumber(label).c_str());
    gtk_widget_set_halign(name, GTK_ALIGN_START);
    GtkWidget* value = gtk_label_new("");
    gtk_widget_set_halign(value, GTK_ALIGN_START);
    gtk_widget_set_hexpand(value, TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(value), PANGO_ELLIPSIZE_MIDDLE);
    gtk_grid_attach(grid, name, 0, row, 1, 1);
    gtk_grid_attach(grid, value, 1, row, 1, 1);
    return value;
}

} // namespace

// The dialog is built hidden; only Run shows it. If eventfd fails, m_wakeFd stays -1 and Run
// relies on the timer alone.
ProgressDialog::ProgressDialog(GtkUserInterface& ui, EndSoundPlayer& sounds) : m_ui(ui), m_sounds(sounds) {
    m_dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(m_dialog), UiText(Msg::ProgressCaption).c_str());
    gtk_window_set_modal(GTK_WINDOW(m_dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(m_dialog), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(m_dialog), 420, -1);
    if (ui.Parent()) {
        gtk_window_set_transient_for(GTK_WINDOW(m_dialog), ui.Parent());
        gtk_window_set_position(GTK_WINDOW(m_dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(m_dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_box_set_spacing(GTK_BOX(content), 10);

    GtkWidget* frame = gtk_frame_new(UiTextNumber(kLabelStatus).c_str());
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
    m_status = AddRow(GTK_GRID(grid), 0, kLabelAction);
    m_completed = AddRow(GTK_GRID(grid), 1, kLabelCompleted);
    m_speed = AddRow(GTK_GRID(grid), 2, kLabelSpeed);
    m_time = AddRow(GTK_GRID(grid), 3, kLabelTime);
    gtk_container_add(GTK_CONTAINER(frame), grid);
    gtk_box_pack_start(GTK_BOX(content), frame, FALSE, FALSE, 0);

    m_bar = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(content), m_bar, FALSE, FALSE, 0);

    m_cancel = gtk_dialog_add_button(
        GTK_DIALOG(m_dialog), AccessKeyLabel(UiTextNumber(kLabelCancel), '_').c_str(), GTK_RESPONSE_CANCEL);
    // Both handlers receive `this`, so the dialog object must outlive its widget's signals.
    g_signal_connect(m_cancel, "clicked", G_CALLBACK(OnCancel), this);
    g_signal_connect(m_dialog, "delete-event", G_CALLBACK(OnDelete), this);
    gtk_label_set_text(GTK_LABEL(m_status), UiText(Msg::Preparing).c_str());
    gtk_widget_show_all(content);

    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ProgressDialog::~ProgressDialog() {
    gtk_widget_destroy(m_dialog);
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

// Order matters: the sources are attached before Start so that no wake is lost. They are then
// removed and the loop freed before returning, so no callback reaches this object once Run is
// done.
OperationResult ProgressDialog::Run(Operation& operation, const OperationOptions& options) {
    OperationRunner runner(operation, *this, options);
    m_runner = &runner;
    m_loop = g_main_loop_new(nullptr, FALSE);
    gtk_widget_show(m_dialog);
    const guint timer =
        g_timeout_add(static_cast<guint>(OperationRunner::kPollInterval.count()), OnPoll, this);
    const guint watch = m_wakeFd >= 0 ? g_unix_fd_add(m_wakeFd, G_IO_IN, OnWake, this) : 0;
    // The lambda captures the descriptor by value and not `this`, writing only to the eventfd.
    const int wakeFd = m_wakeFd;
    if (runner.Start([wakeFd] {
            const std::uint64_t one = 1;
            if (wakeFd >= 0) {
                (void)::write(wakeFd, &one, sizeof one);
            }
        })) {
        // The first Poll handles whatever the runner reported at once. If the runner has already
        // ended, the loop is never entered, since Poll quits only a running loop and nothing would
        // stop it later.
        Poll();
        if (!runner.Ended()) {
            g_main_loop_run(m_loop);
        }
    }
    g_source_remove(timer);
    if (watch != 0) {
        g_source_remove(watch);
    }
    g_main_loop_unref(m_loop);
    m_loop = nullptr;
    gtk_widget_hide(m_dialog);
    // The runner is a local, so the pointer is cleared before it goes out of scope; the dialog is
    // hidden, not destroyed, and the destructor frees it.
    m_runner = nullptr;
    return runner.Result();
}

void ProgressDialog::Poll() {
    // ProcessEvents returning true ends the wait; the m_loop and is-running checks let Poll be
    // called before or after the loop without effect.
    if (m_runner && m_runner->ProcessEvents() && m_loop && g_main_loop_is_running(m_loop)) {
        g_main_loop_quit(m_loop);
    }
}

gboolean ProgressDialog::OnPoll(gpointer self) {
    static_cast<ProgressDialog*>(self)->Poll();
    return G_SOURCE_CONTINUE;
}

gboolean ProgressDialog::OnWake(gint fd, GIOCondition, gpointer self) {
    std::uint64_t count = 0;
    (void)::read(fd, &count, sizeof count);
    static_cast<ProgressDialog*>(self)->Poll();
    return G_SOURCE_CONTINUE;
}

void ProgressDialog::OnCancel(GtkWidget*, gpointer self) {
    auto* dialog = static_cast<ProgressDialog*>(self);
    // A second click or close asks nothing more; the button is disabled and Poll shows the change
    // promptly.
    if (dialog->m_runner && !dialog->m_runner->CancelRequested()) {
        dialog->m_runner->Cancel();
        gtk_widget_set_sensitive(dialog->m_cancel, FALSE);
        dialog->Poll();
    }
}

gboolean ProgressDialog::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // Closing the window cancels, like the button; the dialog stays until the
    // worker has stopped.
    OnCancel(nullptr, self);
    // Returning TRUE stops GTK from destroying the window.
    return TRUE;
}

void ProgressDialog::ShowMessage(const std::string& text, MessageIcon icon) {
    GtkWindow* parent = m_ui.Parent();
    // The shared ui is parented to this dialog only for this one call, so the message sits modal
    // over the progress dialog, and then its previous parent is restored.
    m_ui.SetParent(GTK_WINDOW(m_dialog));
    m_ui.ShowMessage(text, icon);
    m_ui.SetParent(parent);
}

bool ProgressDialog::AskYesNo(const std::string& question) {
    GtkWindow* parent = m_ui.Parent();
    m_ui.SetParent(GTK_WINDOW(m_dialog));
    const bool answer = m_ui.AskYesNo(question);
    m_ui.SetParent(parent);
    return answer;
}

void ProgressDialog::ProgressChanged(const ProgressDisplay& display) {
    gtk_window_set_title(GTK_WINDOW(m_dialog), display.caption.c_str());
    gtk_label_set_text(GTK_LABEL(m_status), display.status.c_str());
    gtk_label_set_text(GTK_LABEL(m_completed), display.completed.c_str());
    gtk_label_set_text(GTK_LABEL(m_speed), display.speed.c_str());
    gtk_label_set_text(GTK_LABEL(m_time), display.time.c_str());
    // The percent is taken as 0 to 100: 45 gives a fraction of 0.45.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_bar), static_cast<double>(display.percent) / 100.0);
}

void ProgressDialog::PlayEndSound(EndSound sound) {
    // Play's result is ignored: without sound support the end is silent.
    m_sounds.Play(sound);
}
