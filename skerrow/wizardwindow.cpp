// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/wizardwindow.h"

#include "core/frontend/uitext.h"
#include "core/image/imagefile.h"
#include "core/wizard/postaction.h"
#include "core/wizard/stubimage.h"
#include "core/wizard/stubmessages.h"
#include "core/wizard/stubwritestep.h"
#include "platform/instancechecker.h"
#include "skerrow/aboutbox.h"
#include "skerrow/gtkuserinterface.h"
#include "skerrow/picturesurface.h"
#include "skerrow/progressdialog.h"
#include "skerrow/updatedialog.h"
#include "skerrow/wizardpages.h"

#include <glib-unix.h>

namespace {

// Several device events within this time give one refill of the drive list.
constexpr guint kRefillDelayMs = 100;
// The window's opacity while it is moved, and how long it must rest to be
// opaque again.
constexpr double kMovingOpacity = 0.75;
// Each further move within this time restarts the wait, so the window turns opaque 300 ms after
// the last move.
constexpr guint kMoveRestMs = 300;

// The order matches the three column types given to gtk_list_store_new in BuildMainContent: icon
// name, text and indent. The indent is bound to the icon renderer's xpad.
enum DriveColumn { kIconColumn, kTextColumn, kIndentColumn };

// The label is passed through AccessKeyLabel with '_', the marker that GTK's mnemonic constructors
// read.
std::string Mnemonic(int number) {
    return AccessKeyLabel(UiTextNumber(number), '_');
}

} // namespace

WizardWindow::WizardWindow(CImageFile& image, platform::DeviceSystem& system, SessionControl& session,
                           GtkUserInterface& ui, EndSoundPlayer& sounds, UpdateSource& updates,
                           CInstanceChecker* checker)
    : m_image(image), m_session(session), m_ui(ui), m_sounds(sounds), m_updates(updates), m_checker(checker),
      m_wizard(image.Settings(), IsPreviewImage(image)), m_drives(system) {
    // The frame comes first because BuildPages adds each page to m_stack. The parent is set once
    // the window exists.
    BuildFrame();
    BuildPages();
    m_ui.SetParent(GTK_WINDOW(m_window));
    // Watches are added only when their descriptor is usable. Each source id is kept so the
    // destructor can remove whatever is still active.
    if (m_monitor.Start() == 0) {
        m_monitorWatch = g_unix_fd_add(m_monitor.Descriptor(), G_IO_IN, OnDeviceEvent, this);
    }
    if (m_checker && m_checker->Descriptor() >= 0) {
        m_handOverWatch = g_unix_fd_add(m_checker->Descriptor(), G_IO_IN, OnHandOver, this);
    }
}

WizardWindow::~WizardWindow() {
    // Every source is removed before the window goes, so no callback runs on a destroyed window. A
    // callback that ends its own source sets its id to 0 first, so it is not removed twice.
    for (guint source :
         {m_monitorWatch, m_handOverWatch, m_refillTimer, m_opaqueTimer, m_firstFill, m_updateWatch}) {
        if (source != 0) {
            g_source_remove(source);
        }
    }
    m_ui.SetParent(nullptr);
    if (m_window) {
        gtk_widget_destroy(m_window);
    }
    // The combo holds its own reference to the model. This drops the one that came from
    // gtk_list_store_new.
    if (m_driveStore) {
        g_object_unref(m_driveStore);
    }
}

void WizardWindow::BuildFrame() {
    const CSelfExeSettings& s = m_image.Settings();
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), s.PRODUCTNAME.c_str());
    gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
    gtk_window_set_position(GTK_WINDOW(m_window), GTK_WIN_POS_CENTER);
    gtk_window_set_icon_name(GTK_WINDOW(m_window), "drive-removable-media");
    gtk_widget_set_size_request(m_window, kWizardWidth, -1);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    // Translucency while moving is wired up only when ALPHABLENDING is nonzero; otherwise
    // OnConfigure is never called.
    if (s.ALPHABLENDING != 0) {
        g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigure), this);
    }

    // The title bar carries the menu with the about box: a dialog of GTK has no
    // system menu to put it in.
    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(header), s.PRODUCTNAME.c_str());
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
    // With an empty WINDOWTITLE there is no menu, and m_menuButton stays null, which OnKey checks
    // before F10 opens it.
    if (!s.WINDOWTITLE.empty()) {
        GtkWidget* menu = gtk_menu_new();
        GtkWidget* about = gtk_menu_item_new_with_mnemonic(
            AccessKeyLabel(UiTextNumber(kLabelAboutItem, s.WINDOWTITLE), '_').c_str());
        g_signal_connect(about, "activate", G_CALLBACK(OnAbout), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), about);
        gtk_widget_show_all(menu);
        GtkWidget* button = gtk_menu_button_new();
        m_menuButton = button;
        gtk_menu_button_set_popup(GTK_MENU_BUTTON(button), menu);
        gtk_button_set_image(GTK_BUTTON(button),
                             gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
        gtk_widget_set_tooltip_text(button, UiTextNumber(kLabelMenu).c_str());
        gtk_widget_set_name(button, "menu");
        gtk_header_bar_pack_end(GTK_HEADER_BAR(header), button);
    }
    gtk_window_set_titlebar(GTK_WINDOW(m_window), header);

    GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    m_stack = gtk_stack_new();
    gtk_stack_set_homogeneous(GTK_STACK(m_stack), TRUE);
    // A homogeneous stack with this height request keeps every page at the same 296-pixel height,
    // whichever one is shown.
    gtk_widget_set_size_request(m_stack, -1, kPageHeight);
    gtk_box_pack_start(GTK_BOX(frame), m_stack, FALSE, FALSE, 0);
    m_strip = MakeStrip(s.PRODUCTNAME);
    gtk_box_pack_start(GTK_BOX(frame), m_strip, FALSE, FALSE, 0);

    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    // The row's height is 49 - 20 = 29 pixels, the part of the button area below the strip.
    gtk_widget_set_size_request(buttons, -1, kButtonArea - kStripHeight);
    gtk_widget_set_margin_start(buttons, 10);
    gtk_widget_set_margin_end(buttons, 10);
    gtk_widget_set_margin_top(buttons, 6);
    gtk_widget_set_margin_bottom(buttons, 10);
    m_back = gtk_button_new_with_mnemonic(Mnemonic(kLabelBack).c_str());
    m_next = gtk_button_new_with_mnemonic(Mnemonic(kLabelNext).c_str());
    m_cancel = gtk_button_new_with_mnemonic(Mnemonic(kLabelCancel).c_str());
    for (GtkWidget* button : {m_back, m_next, m_cancel}) {
        gtk_widget_set_size_request(button, 88, -1);
    }
    gtk_widget_set_can_default(m_next, TRUE);
    g_signal_connect(m_back, "clicked", G_CALLBACK(OnBack), this);
    g_signal_connect(m_next, "clicked", G_CALLBACK(OnNext), this);
    g_signal_connect(m_cancel, "clicked", G_CALLBACK(OnCancel), this);
    // Packing from the end, Cancel goes rightmost, then Next, then Back, so the row reads Back,
    // Next, Cancel from left to right.
    gtk_box_pack_end(GTK_BOX(buttons), m_cancel, FALSE, FALSE, 0);
    // The gap that sets Cancel apart from the way through the pages.
    gtk_widget_set_margin_start(m_cancel, 10);
    gtk_box_pack_end(GTK_BOX(buttons), m_next, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(buttons), m_back, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(frame), buttons, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), frame);
    // Next has to be allowed as default before this, so Enter in the window activates Next.
    gtk_window_set_default(GTK_WINDOW(m_window), m_next);
}

void WizardWindow::BuildPages() {
    // Each page's widget is named by its index in m_pages. That index is the one
    // m_wizard.CurrentIndex() later returns for it.
    for (const StubPageEntry& entry : m_wizard.Pages()) {
        const StubPageTexts texts = PageTexts(entry.page, m_image);
        GtkWidget* widget = nullptr;
        switch (entry.page) {
        case StubPage::Welcome:
            widget = MakeWelcomePage(texts, MakePictureSurface(m_image.Settings().WindowsPicture));
            break;
        case StubPage::License:
            widget = MakeFramedPage(texts, nullptr, BuildLicenseContent(texts.text));
            break;
        case StubPage::Update:
            widget =
                MakeFramedPage(texts, "software-update-available-symbolic", BuildUpdateContent(texts.text));
            break;
        case StubPage::Main:
            widget = MakeFramedPage(texts, "drive-removable-media-symbolic", BuildMainContent(texts.text));
            break;
        }
        gtk_stack_add_named(GTK_STACK(m_stack), widget, std::to_string(m_pages.size()).c_str());
        m_pages.push_back({widget, entry});
    }
}

// Each call sets m_accept and m_decline, which ShowCurrentPage focuses on the license page.
GtkWidget* WizardWindow::BuildLicenseContent(const std::string& text) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 4);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 4);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(), -1);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
    m_accept = gtk_radio_button_new_with_mnemonic(nullptr, Mnemonic(kLabelAccept).c_str());
    m_decline = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(m_accept),
                                                               Mnemonic(kLabelDecline).c_str());
    // Decline starts active, so the license is not accepted until the user picks Accept.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_decline), TRUE);
    // A radio button's "toggled" fires both when it becomes active and when it stops being active.
    // So watching Accept alone tracks the choice both ways.
    g_signal_connect(m_accept, "toggled", G_CALLBACK(OnAccept), this);
    gtk_box_pack_start(GTK_BOX(box), m_accept, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), m_decline, FALSE, FALSE, 0);
    return box;
}

GtkWidget* WizardWindow::BuildUpdateContent(const std::string& text) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_box_pack_start(GTK_BOX(box), MakePageText(text), FALSE, FALSE, 0);
    m_updateCheck = gtk_check_button_new_with_label(UiTextNumber(kLabelCheckUpdates).c_str());
    // The state is set before the handler is connected, so the initial value does not reach the
    // wizard back through OnUpdateCheck.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_updateCheck), m_wizard.UpdateCheckChecked());
    g_signal_connect(m_updateCheck, "toggled", G_CALLBACK(OnUpdateCheck), this);
    gtk_box_pack_start(GTK_BOX(box), m_updateCheck, FALSE, FALSE, 0);
    // With no_show_all set, gtk_widget_show_all in Run skips the check button, so it stays hidden
    // when the wizard does not show it.
    gtk_widget_set_no_show_all(m_updateCheck, !m_wizard.UpdateCheckShown());
    return box;
}

GtkWidget* WizardWindow::BuildMainContent(const std::string& text) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_box_pack_start(GTK_BOX(box), MakePageText(text), FALSE, FALSE, 0);
    // The list starts empty and is filled by FillDriveList. A window without a main page never
    // makes the store or the combo.
    m_driveStore = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_UINT);
    m_driveCombo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(m_driveStore));
    GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(m_driveCombo), icon, FALSE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(m_driveCombo), icon, "icon-name", kIconColumn, "xpad",
                                   kIndentColumn, nullptr);
    GtkCellRenderer* label = gtk_cell_renderer_text_new();
    g_object_set(label, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(m_driveCombo), label, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(m_driveCombo), label, "text", kTextColumn, nullptr);
    g_signal_connect(m_driveCombo, "changed", G_CALLBACK(OnDriveChosen), this);
    gtk_box_pack_start(GTK_BOX(box), m_driveCombo, FALSE, FALSE, 6);
    return box;
}

// Everything is shown first because a GtkStack switches only to a visible child. The exit code is
// 0 when the loop ended without End.
int WizardWindow::Run() {
    gtk_widget_show_all(m_window);
    ShowCurrentPage();
    // Describing every drive can take a while on a machine with many: the
    // first page is drawn first, the list filled right after.
    m_firstFill = g_idle_add(OnFirstFill, this);
    gtk_main();
    return m_exitCode.value_or(0);
}

// Only the first call counts. For example, End(3) then End(0) still makes Run return 3, and
// gtk_main_quit is called once.
void WizardWindow::End(int exitCode) {
    if (!m_exitCode) {
        m_exitCode = exitCode;
        gtk_main_quit();
    }
}

void WizardWindow::ShowCurrentPage() {
    // When the main page comes up, the drive list is refilled if a device change arrived while the
    // wizard was busy.
    const Page& page = m_pages[m_wizard.CurrentIndex()];
    gtk_stack_set_visible_child(GTK_STACK(m_stack), page.widget);
    SetStripShowsName(m_strip, page.entry.framed);
    UpdateButtons();
    // Each page puts the focus where the user goes on.
    GtkWidget* focus = m_next;
    switch (page.entry.page) {
    case StubPage::License:
        focus = m_wizard.LicenseAccepted() ? m_accept : m_decline;
        break;
    case StubPage::Update:
        if (m_wizard.UpdateCheckShown()) {
            focus = m_updateCheck;
        }
        break;
    case StubPage::Main:
        if (m_refillPending) {
            m_refillPending = false;
            FillDriveList();
        }
        focus = m_driveCombo;
        break;
    case StubPage::Welcome:
        break;
    }
    gtk_widget_grab_focus(focus);
}

void WizardWindow::UpdateButtons() {
    const StubButtons buttons = m_wizard.Buttons();
    gtk_widget_set_sensitive(m_back, buttons.back);
    gtk_widget_set_sensitive(m_next, buttons.next);
    gtk_widget_set_sensitive(m_cancel, buttons.cancel);
    switch (buttons.nextLabel) {
    case NextLabel::Next:
        gtk_button_set_label(GTK_BUTTON(m_next), Mnemonic(kLabelNext).c_str());
        break;
    case NextLabel::Create:
        gtk_button_set_label(GTK_BUTTON(m_next), Mnemonic(kLabelCreate).c_str());
        break;
    case NextLabel::Preview:
        gtk_button_set_label(GTK_BUTTON(m_next), Mnemonic(kLabelPreview).c_str());
        break;
    }
}

// The loop carries on with the step the wizard returns until one shows a page, stays, ends the
// wizard or waits for the update thread. UpdateButtons runs before each long step, so the buttons
// show the wizard's state during it.
void WizardWindow::Step(StubStep step) {
    for (;;) {
        switch (step) {
        case StubStep::Stay:
            UpdateButtons();
            return;
        case StubStep::ShowPage:
            ShowCurrentPage();
            return;
        case StubStep::CheckForUpdates:
            UpdateButtons();
            if (m_updateThread.Ready()) {
                // The buttons stay disabled until the worker's answer is in.
                StartUpdateCheck();
                return;
            }
            {
                // Without the pipe, the check runs here on the main thread and blocks the window
                // until it is done.
                const UpdateOutcome outcome = RunUpdateCheck(m_updates, m_image.Settings());
                ShowUpdateOutcome(outcome);
                step = m_wizard.PageDone(outcome.page);
            }
            break;
        case StubStep::WriteImage: {
            UpdateButtons();
            // The progress dialog lives only for this step. A failed or cancelled write gives
            // Stay, so the wizard remains where it is.
            ProgressDialog progress(m_ui, m_sounds);
            const bool written = RunStubWriteStep(
                m_ui, m_image, m_drives, [&progress](Operation& operation, const OperationOptions& o) {
                    return progress.Run(operation, o);
                });
            step = m_wizard.PageDone(written ? PageResult::Next : PageResult::Stay);
            break;
        }
        case StubStep::RunPostAction:
            UpdateButtons();
            // A returned exit code ends the wizard with it. With no exit code, the loop shows the
            // current page again.
            if (const std::optional<int> exit =
                    RunPostAction(m_image.Settings().SESSIONRESTART, m_ui, m_session)) {
                End(*exit);
                return;
            }
            step = StubStep::ShowPage;
            break;
        }
    }
}

void WizardWindow::FillDriveList() {
    // Without a main page there is no combo to fill, neither at the first fill nor after device
    // events.
    if (!m_driveCombo) {
        return;
    }
    m_drives.Fill(m_ui, m_image.Settings());
    ShowDriveList();
}

void WizardWindow::ShowDriveList() {
    // The flag makes OnDriveChosen ignore the "changed" signals that clearing and re-selecting
    // send. Only user choices reach m_drives.
    m_fillingCombo = true;
    // An open list is closed and opened again, so that it shows the new items.
    gboolean open = FALSE;
    g_object_get(m_driveCombo, "popup-shown", &open, nullptr);
    if (open) {
        gtk_combo_box_popdown(GTK_COMBO_BOX(m_driveCombo));
    }
    gtk_list_store_clear(m_driveStore);
    for (const StubDriveItem& item : m_drives.Items()) {
        GtkTreeIter row;
        gtk_list_store_append(m_driveStore, &row);
        gtk_list_store_set(m_driveStore, &row, kIconColumn, DriveIconName(item.icon), kTextColumn,
                           item.text.c_str(), kIndentColumn, static_cast<guint>(item.indent * 8), -1);
    }
    const std::optional<std::size_t> selected = m_drives.Selected();
    // With no selection, -1 leaves the combo without an active item.
    gtk_combo_box_set_active(GTK_COMBO_BOX(m_driveCombo), selected ? static_cast<gint>(*selected) : -1);
    if (open) {
        gtk_combo_box_popup(GTK_COMBO_BOX(m_driveCombo));
    }
    m_fillingCombo = false;
}

void WizardWindow::StartUpdateCheck() {
    m_updateThread.Start(m_updates, m_image.Settings());
    // The watch fires once the worker's byte arrives, and OnUpdateChecked ends it.
    m_updateWatch = g_unix_fd_add(m_updateThread.Descriptor(), G_IO_IN, OnUpdateChecked, this);
}

gboolean WizardWindow::OnUpdateChecked(gint, GIOCondition, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    // The id is cleared because returning G_SOURCE_REMOVE ends the source. Without this, the
    // destructor would remove an id that is already gone.
    window->m_updateWatch = 0;
    // The descriptor is readable here, so Finish does not wait on the pipe and only joins the
    // ending worker.
    const UpdateOutcome outcome = window->m_updateThread.Finish();
    window->ShowUpdateOutcome(outcome);
    window->Step(window->m_wizard.PageDone(outcome.page));
    return G_SOURCE_REMOVE;
}

// A failed check shows its message as an error, and no update as information. Only an available
// update opens the update dialog.
void WizardWindow::ShowUpdateOutcome(const UpdateOutcome& outcome) {
    switch (outcome.kind) {
    case UpdateOutcome::Kind::Failed:
        m_ui.ShowMessage(outcome.message, MessageIcon::Error);
        break;
    case UpdateOutcome::Kind::NoUpdate:
        m_ui.ShowMessage(outcome.message, MessageIcon::Information);
        break;
    case UpdateOutcome::Kind::Available:
        ShowUpdateAvailable(GTK_WINDOW(m_window), outcome.offer);
        break;
    }
}

void WizardWindow::Cancel() {
    // Cancelling always ends with exit code 0, and only after the user answers yes.
    if (m_ui.AskYesNo(CStubWizard::CancelQuestion())) {
        End(0);
    }
}

void WizardWindow::OnBack(GtkWidget*, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    window->Step(window->m_wizard.Back());
}

void WizardWindow::OnNext(GtkWidget*, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    window->Step(window->m_wizard.Next());
}

void WizardWindow::OnCancel(GtkWidget*, gpointer self) {
    static_cast<WizardWindow*>(self)->Cancel();
}

void WizardWindow::OnAbout(GtkWidget*, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    ShowAboutBox(GTK_WINDOW(window->m_window), window->m_image);
}

void WizardWindow::OnAccept(GtkToggleButton* button, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    // The button's active state is the acceptance. UpdateButtons then lets Next follow it.
    window->m_wizard.SetLicenseAccepted(gtk_toggle_button_get_active(button) != FALSE);
    window->UpdateButtons();
}

void WizardWindow::OnUpdateCheck(GtkToggleButton* button, gpointer self) {
    static_cast<WizardWindow*>(self)->m_wizard.SetUpdateCheck(gtk_toggle_button_get_active(button) != FALSE);
}

void WizardWindow::OnDriveChosen(GtkComboBox* combo, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    const gint active = gtk_combo_box_get_active(combo);
    // An active value of -1, meaning no item, is ignored along with the changes made while
    // refilling.
    if (!window->m_fillingCombo && active >= 0) {
        window->m_drives.Select(static_cast<std::size_t>(active));
    }
}

gboolean WizardWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    // F10 opens the window's menu, as in the desktop's own programs.
    if (event->keyval == GDK_KEY_F10 && window->m_menuButton && !window->m_wizard.Busy()) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(window->m_menuButton), TRUE);
        return TRUE;
    }
    if (event->keyval != GDK_KEY_Escape) {
        return FALSE;
    }
    // Escape is Cancel, with its question, whenever Cancel can be pressed.
    if (window->m_wizard.Buttons().cancel) {
        window->Cancel();
    }
    return TRUE;
}

gboolean WizardWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    // The close box ends the wizard without asking, but never in the middle of
    // a write.
    if (!window->m_wizard.Busy()) {
        window->End(0);
    }
    return TRUE;
}

gboolean WizardWindow::OnDeviceEvent(gint, GIOCondition, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    platform::DeviceEvent event;
    bool changed = false;
    // Timeout 0 drains every queued event without waiting. Only whether any arrived matters.
    while (window->m_monitor.Next(event, 0)) {
        changed = true;
    }
    if (changed) {
        if (window->m_refillTimer != 0) {
            g_source_remove(window->m_refillTimer);
        }
        // Each batch restarts the 100 ms timer. For example, events at 0, 40 and 90 ms give one
        // refill at about 190 ms.
        window->m_refillTimer = g_timeout_add(kRefillDelayMs, OnRefillTimer, window);
    }
    return G_SOURCE_CONTINUE;
}

gboolean WizardWindow::OnFirstFill(gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    window->m_firstFill = 0;
    window->FillDriveList();
    return G_SOURCE_REMOVE;
}

gboolean WizardWindow::OnRefillTimer(gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    window->m_refillTimer = 0;
    // While a write runs its disk changes under it; the list is filled again
    // once the main page is shown after it.
    if (window->m_wizard.Busy()) {
        // The refill waits for ShowCurrentPage to reach the main page.
        window->m_refillPending = true;
    } else {
        window->FillDriveList();
    }
    return G_SOURCE_REMOVE;
}

gboolean WizardWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    // While the window is being moved it is translucent (where the desktop can
    // show it so), and opaque again once it rests.
    if (window->m_position &&
        (window->m_position->first != event->x || window->m_position->second != event->y)) {
        gtk_widget_set_opacity(window->m_window, kMovingOpacity);
        if (window->m_opaqueTimer != 0) {
            g_source_remove(window->m_opaqueTimer);
        }
        // The timer is restarted on every move, so it fires only after the window has rested for
        // kMoveRestMs.
        window->m_opaqueTimer = g_timeout_add(kMoveRestMs, OnMoveRest, window);
    }
    window->m_position.emplace(event->x, event->y);
    // Returning FALSE lets GTK's own handling of the event go on.
    return FALSE;
}

gboolean WizardWindow::OnMoveRest(gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    window->m_opaqueTimer = 0;
    gtk_widget_set_opacity(window->m_window, 1.0);
    return G_SOURCE_REMOVE;
}

gboolean WizardWindow::OnHandOver(gint, GIOCondition, gpointer self) {
    auto* window = static_cast<WizardWindow*>(self);
    CInstanceChecker::HandOver handOver;
    // What a second start hands over means nothing to the wizard; it only
    // comes to the front.
    if (window->m_checker->ReceiveHandOver(handOver)) {
        gtk_window_present(GTK_WINDOW(window->m_window));
    }
    return G_SOURCE_CONTINUE;
}
