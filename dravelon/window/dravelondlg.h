// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drive/drivelistitems.h"
#include "core/ops/operationcode.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/ui/mydialog.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class CDiskActions;
class CDiskDrive;
class CEndSound;
class CImageFile;
class CImageInfoGroup;
class CInstanceChecker;
class CInstanceWatcher;
class CMenuCommands;
class CSelfExeCommands;
class CMyButton;
class CMyComboBox;
class CMyComboBoxEx;
class CSettings;
class Operation;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSocketNotifier;
struct OperationOptions;

namespace platform {
class DeviceMonitor;
class DeviceSystem;
} // namespace platform

// The main window ("Dravelon"): the "Read Disk" panel makes an image file of a
// drive, the "Write Disk" panel writes an image file to a drive, and the
// "Image File Information" group describes the image chosen in the Write
// panel. The drive lists follow the devices that come and go; each panel keeps
// a history of its file names; a dropped file and a path handed over by a
// second start are shown in the Write panel. Escape never closes the window.
class CDravelonDlg final : public CMyDialog {
    Q_OBJECT

public:
    enum class Mode { Read = 0, Write = 1 };
    // Where a path handed to the window comes from.
    enum class PathSource { CommandLine, SecondStart, Drop };

    // `checker` (may be null) publishes the window once it is set up; `sound`
    // (may be null: silent) plays the operations' end sounds.
    CDravelonDlg(CSettings& settings, platform::DeviceSystem& system, CInstanceChecker* checker,
                 CEndSound* sound, QWidget* parent = nullptr);
    ~CDravelonDlg() override;

    // A path from the command line, from a second start or dropped on the
    // window: a settings file goes to the settings file editor, anything else
    // is shown in the Write panel. While an operation runs, the path waits for
    // its end. True when the program is to end (a settings file given on the
    // command line).
    bool HandInPath(const std::string& path, PathSource source);

    Mode CurrentMode() const { return m_mode; }
    void SelectMode(Mode mode);
    // Lists the drives again, keeping the selections where they can be kept.
    void RefreshDriveLists();
    // A device came or went: the lists are refreshed kRefreshDelayMs later,
    // once for any number of events in between.
    void DeviceChanged();
    bool RefreshPending() const { return m_refreshTimer.isActive() || m_refreshAfterOperation; }
    bool Busy() const { return m_busy; }

    // Runs the menu command `id` once the events before it are handled (and
    // after a running command or operation has ended).
    void PostCommand(int id);

    static constexpr int kRefreshDelayMs = 100;

signals:
    // Read Disk or Write Disk ended: the operation's result (1, 2 or -1), or 0 when
    // it did not run (no file chosen, refused, or answered No).
    void OperationFinished(int result);
    // A device came or went (before the lists are refreshed).
    void DevicesChanged();

public slots:
    void done(int result) override;

protected:
    void InitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildPanels();
    QWidget* BuildPanel(Mode mode);
    void RunCommand(int id);
    void HandedOver(const QString& text, bool hasText);
    void StartDeviceMonitor();
    void DeviceEvents();
    void FillDriveList(CMyComboBoxEx& list, const std::vector<DriveListItem>& items);
    bool SelectedDrive(const CMyComboBoxEx& list, CDiskDrive& drive);
    bool ShowImageInformation();
    void PartitionChosen(int index);
    void BrowseRead();
    void BrowseWrite();
    void ReadDisk();
    void WriteDisk();
    std::optional<OperationResult> ReadDiskSteps();
    std::optional<OperationResult> WriteDiskSteps();
    void DriveInformation(const CMyComboBoxEx& list);
    OperationResult RunOperation(Operation& operation, const OperationOptions& options);
    void OperationEnded(std::optional<OperationResult> result);
    // What waited for the end of an operation: a refresh of the lists, a path handed in.
    void CatchUp();
    void SaveHistories();
    void SettingsChanged();
    std::optional<std::string> ChooseSettingsFile();

    CSettings& m_settings;
    platform::DeviceSystem& m_system;
    CInstanceChecker* m_checker;
    CEndSound* m_sound;
    WidgetUserInterface m_ui;
    std::unique_ptr<CDiskActions> m_actions;
    std::unique_ptr<CSelfExeCommands> m_selfExe;
    std::unique_ptr<CMenuCommands> m_commands;
    CInstanceWatcher* m_watcher = nullptr;
    std::unique_ptr<platform::DeviceMonitor> m_monitor;
    QSocketNotifier* m_monitorNotifier = nullptr;
    QTimer m_refreshTimer;
    DriveLists m_lists;
    std::unique_ptr<CImageFile> m_displayed; // the image last shown in the information group
    Mode m_mode = Mode::Read;
    bool m_busy = false;
    bool m_refreshAfterOperation = false;
    std::optional<std::string> m_pendingPath;
    std::optional<int> m_pendingCommand;

    QRadioButton* m_readRadio;
    QRadioButton* m_writeRadio;
    CMyComboBoxEx* m_readDrives;
    CMyComboBoxEx* m_writeDrives;
    CMyButton* m_readInfo;
    CMyButton* m_writeInfo;
    CMyComboBox* m_readPath;
    CMyComboBox* m_writePath;
    QPushButton* m_readBrowse;
    QPushButton* m_writeBrowse;
    QPlainTextEdit* m_readDescription;
    QPlainTextEdit* m_writeDescription;
    CMyButton* m_readButton;
    CMyButton* m_writeButton;
    QLabel* m_readPicture;
    QLabel* m_writePicture;
    QLabel* m_readLabels[3];
    QLabel* m_writeLabels[3];
    CImageInfoGroup* m_information;
};
