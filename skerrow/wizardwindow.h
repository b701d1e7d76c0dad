// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/stubdrivelist.h"
#include "core/wizard/stubwizard.h"
#include "platform/linux/devicemonitor.h"
#include "skerrow/updatecheckthread.h"

#include <gtk/gtk.h>
#include <optional>
#include <utility>
#include <vector>

class CImageFile;
class CInstanceChecker;
class EndSoundPlayer;
class GtkUserInterface;
class SessionControl;
class UpdateSource;

// The stub's wizard window: the pages of the settings in a stack, the strip
// with the product name, Back, Next (Create) and Cancel, and the menu with the
// about box. It draws what the wizard flow (CStubWizard) says and hands the
// user's presses to it; the drive list refills itself when drives come or go.
class WizardWindow {
public:
    // `checker`, when given, has published this window: a second start of the
    // stub brings it to the front.
    WizardWindow(CImageFile& image, platform::DeviceSystem& system, SessionControl& session,
                 GtkUserInterface& ui, EndSoundPlayer& sounds, UpdateSource& updates,
                 CInstanceChecker* checker);
    ~WizardWindow();
    WizardWindow(const WizardWindow&) = delete;
    WizardWindow& operator=(const WizardWindow&) = delete;

    // Shows the first page and runs until the wizard ends; returns the exit
    // code the stub ends with.
    int Run();

private:
    struct Page {
        GtkWidget* widget = nullptr;
        StubPageEntry entry;
    };

    void BuildFrame();
    void BuildPages();
    GtkWidget* BuildLicenseContent(const std::string& text);
    GtkWidget* BuildUpdateContent(const std::string& text);
    GtkWidget* BuildMainContent(const std::string& text);
    void ShowCurrentPage();
    void UpdateButtons();
    void Step(StubStep step);
    void FillDriveList();
    void ShowDriveList();
    void Cancel();
    void StartUpdateCheck();
    void ShowUpdateOutcome(const UpdateOutcome& outcome);
    void End(int exitCode);

    static void OnBack(GtkWidget*, gpointer self);
    static void OnNext(GtkWidget*, gpointer self);
    static void OnCancel(GtkWidget*, gpointer self);
    static void OnAbout(GtkWidget*, gpointer self);
    static void OnAccept(GtkToggleButton*, gpointer self);
    static void OnUpdateCheck(GtkToggleButton*, gpointer self);
    static void OnDriveChosen(GtkComboBox*, gpointer self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnDeviceEvent(gint fd, GIOCondition, gpointer self);
    static gboolean OnRefillTimer(gpointer self);
    static gboolean OnFirstFill(gpointer self);
    static gboolean OnHandOver(gint fd, GIOCondition, gpointer self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean OnMoveRest(gpointer self);
    static gboolean OnUpdateChecked(gint fd, GIOCondition, gpointer self);

    CImageFile& m_image;
    SessionControl& m_session;
    GtkUserInterface& m_ui;
    EndSoundPlayer& m_sounds;
    UpdateSource& m_updates;
    UpdateCheckThread m_updateThread;
    CInstanceChecker* m_checker;
    CStubWizard m_wizard;
    CStubDriveList m_drives;
    platform::DeviceMonitor m_monitor;

    GtkWidget* m_window = nullptr;
    GtkWidget* m_menuButton = nullptr;
    GtkWidget* m_stack = nullptr;
    GtkWidget* m_strip = nullptr;
    GtkWidget* m_back = nullptr;
    GtkWidget* m_next = nullptr;
    GtkWidget* m_cancel = nullptr;
    GtkWidget* m_accept = nullptr;
    GtkWidget* m_decline = nullptr;
    GtkWidget* m_updateCheck = nullptr;
    GtkWidget* m_driveCombo = nullptr;
    GtkListStore* m_driveStore = nullptr;
    std::vector<Page> m_pages;

    guint m_monitorWatch = 0;
    guint m_handOverWatch = 0;
    guint m_refillTimer = 0;
    guint m_opaqueTimer = 0;
    guint m_firstFill = 0;
    guint m_updateWatch = 0;
    std::optional<std::pair<int, int>> m_position; // where the window was last placed
    bool m_refillPending = false;                  // a refill waits for the work under way to end
    bool m_fillingCombo = false;
    std::optional<int> m_exitCode;
};
