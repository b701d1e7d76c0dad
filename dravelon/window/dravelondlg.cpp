// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/dravelondlg.h"

#include "core/drive/diskdrive.h"
#include "core/drive/drivetext.h"
#include "core/frontend/uitext.h"
#include "core/image/imagefile.h"
#include "core/settings/settings.h"
#include "dravelon/bootwizard/bootdiskwizarddlg.h"
#include "dravelon/dialogs/badsectorsdlg.h"
#include "dravelon/dialogs/diskinfologicaldlg.h"
#include "dravelon/dialogs/diskinfophysicaldlg.h"
#include "dravelon/settings/filehistory.h"
#include "dravelon/settings/placementstore.h"
#include "dravelon/ssfeditor/selfexecommands.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/instancewatcher.h"
#include "dravelon/ui/mybutton.h"
#include "dravelon/ui/mycombobox.h"
#include "dravelon/ui/mycomboboxex.h"
#include "dravelon/ui/programicons.h"
#include "dravelon/ui/progressdlg.h"
#include "dravelon/ui/uieffects.h"
#include "dravelon/ui/uioptions.h"
#include "dravelon/window/diskactions.h"
#include "dravelon/window/imagefiledialogs.h"
#include "dravelon/window/imageinfogroup.h"
#include "dravelon/window/legacyimportcommand.h"
#include "dravelon/window/mainmenu.h"
#include "dravelon/window/menucommands.h"
#include "dravelon/window/pathhandin.h"
#include "dravelon/window/windowmessages.h"
#include "platform/filesystem.h"
#include "platform/instancechecker.h"
#include "platform/linux/devicemonitor.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QVBoxLayout>

namespace {

// The read and write fields keep separate histories under separate keys, so each field offers only
// the paths used with it.
constexpr const char* kReadHistoryKey = "Settings/Read Image File";
constexpr const char* kReadHistoryPrefix = "Read Image File";
constexpr const char* kWriteHistoryKey = "Settings/Write Image File";
constexpr const char* kWriteHistoryPrefix = "Write Image File";
constexpr const char* kPlacementKey = "Init";

// The panels' pictures and the icons of the big buttons, in pixels at a
// scale of 1; they grow with the font.
int PicturePixels(const QWidget& widget) {
    // For example, a font height of 16 gives 36 pixels, while a height of 12 gives 28 and is
    // raised to the minimum of 32.
    return std::max(32, widget.fontMetrics().height() * 2 + 4);
}

QStringList ToQt(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list << QString::fromStdString(text);
    }
    return list;
}

std::vector<std::string> FromQt(const QStringList& list) {
    std::vector<std::string> texts;
    for (const QString& text : list) {
        texts.push_back(text.toStdString());
    }
    return texts;
}

} // namespace

// The order of the steps matters. m_actions must exist before m_commands receives *m_actions.
// BuildPanels must create the path fields before their histories are loaded. SelectMode and
// RefreshDriveLists need every panel widget and m_information to be built.
CDravelonDlg::CDravelonDlg(CSettings& settings, platform::DeviceSystem& system, CInstanceChecker* checker,
                           CEndSound* sound, QWidget* parent)
    : CMyDialog(parent), m_settings(settings), m_system(system), m_checker(checker), m_sound(sound),
      m_ui(this) {
    setObjectName(ControlName(103));
    setWindowTitle(QStringLiteral("Dravelon"));
    setWindowIcon(ProgramIcons::Icon(ProgramIcons::kProgram));
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAcceptDrops(true);
    // Every operation started through the actions runs inside RunOperation, which means a modal
    // progress dialog.
    m_actions = std::make_unique<CDiskActions>(m_ui, m_settings,
                                               [this](Operation& operation, const OperationOptions& options) {
                                                   return RunOperation(operation, options);
                                               });
    m_selfExe = std::make_unique<CSelfExeCommands>(this, m_ui);
    m_commands = std::make_unique<CMenuCommands>(CMenuCommands::Window{
        this, m_ui, m_settings, m_system, *m_actions, m_lists, [this] { SettingsChanged(); },
        [this] { return ChooseSettingsFile(); }, m_selfExe.get()});
    // Bad sector lists from any task are shown in a modal dialog owned by this window.
    m_ui.SetBadSectorsView([this](const BadSectorList& list) {
        CBadSectorsDlg dialog(list, this);
        dialog.exec();
    });
    BuildPanels();

    m_readPath->SetEntries(ToQt(LoadFileHistory(kReadHistoryKey, kReadHistoryPrefix)));
    m_writePath->SetEntries(ToQt(LoadFileHistory(kWriteHistoryKey, kWriteHistoryPrefix)));

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshDelayMs);
    // Every DeviceChanged restarts this single-shot timer, so a burst of device events gives one
    // refresh, kRefreshDelayMs after the last event. If an operation is running, only the flag is
    // set, and CatchUp refreshes once the operation is over.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        // The drives are not described again under a running operation's feet.
        if (m_busy) {
            m_refreshAfterOperation = true;
        } else {
            RefreshDriveLists();
        }
    });
    SelectMode(Mode::Read);
    RefreshDriveLists();
}

CDravelonDlg::~CDravelonDlg() = default;

// The menu bar, the read panel, the write panel and the image information group are stacked
// vertically. Choosing a partition in the information group leads to PartitionChosen.
void CDravelonDlg::BuildPanels() {
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(CreateMainMenu(this, [this](int id) { RunCommand(id); }));
    layout->addWidget(BuildPanel(Mode::Read));
    layout->addWidget(BuildPanel(Mode::Write));
    m_information = new CImageInfoGroup(this);
    connect(m_information->PartitionChooser(), &QComboBox::activated, this, &CDravelonDlg::PartitionChosen);
    layout->addWidget(m_information);
    // The window has its one size, which follows the font.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const QList<QIcon> driveIcons = ProgramIcons::DriveTypeIcons();
    m_readDrives->SetImageList(driveIcons);
    m_writeDrives->SetImageList(driveIcons);
}

// One builder serves both panels. mode picks the texts, icons, object names and member pointers.
// The grid has the radio button across row 0, the picture in column 0 spanning rows 1 to 3, labels
// in column 1, fields in the stretching column 2, the info and Browse buttons in column 3, and the
// action button in column 4 spanning rows 1 to 3.
QWidget* CDravelonDlg::BuildPanel(Mode mode) {
    const bool read = mode == Mode::Read;
    auto* panel = new QGroupBox(this);
    panel->setObjectName(read ? QStringLiteral("ReadPanel") : QStringLiteral("WritePanel"));
    auto* grid = new QGridLayout(panel);

    auto* radio =
        Numbered(new QRadioButton(read ? QStringLiteral("&Read Disk") : QStringLiteral("&Write Disk"), panel),
                 read ? 1000 : 1001);
    QFont bold = radio->font();
    bold.setBold(true);
    radio->setFont(bold);
    // Only a radio button being switched on selects its mode. The other button being switched off
    // is ignored, and SelectMode blocks both buttons' signals while it sets them.
    connect(radio, &QRadioButton::toggled, this, [this, mode](bool on) {
        if (on) {
            SelectMode(mode);
        }
    });
    grid->addWidget(radio, 0, 0, 1, 5);

    auto* picture = Numbered(new QLabel(panel), read ? 1065 : 1066);
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->setMinimumWidth(PicturePixels(*this) + 8);
    grid->addWidget(picture, 1, 0, 3, 1);

    // labels points at the chosen member array of three, so the loop fills m_readLabels or
    // m_writeLabels directly.
    QLabel** labels = read ? m_readLabels : m_writeLabels;
    const int labelBase = read ? 1059 : 1062;
    const QString labelTexts[3] = {QStringLiteral("Disk Drive:"), QStringLiteral("Image File:"),
                                   QStringLiteral("Description:")};
    for (int i = 0; i < 3; ++i) {
        labels[i] = Numbered(new QLabel(labelTexts[i], panel), labelBase + i);
        grid->addWidget(labels[i], 1 + i, 1, i == 2 ? Qt::AlignTop : Qt::AlignVCenter);
    }

    auto* drives = Numbered(new CMyComboBoxEx(panel), read ? 1072 : 1074);
    drives->setMinimumContentsLength(34);
    grid->addWidget(drives, 1, 2);
    auto* info = Numbered(new CMyButton(panel), read ? 1191 : 1192);
    info->SetIcon(CMyButton::State::Normal, ProgramIcons::Icon(ProgramIcons::kInformation));
    info->SetIcon(CMyButton::State::Disabled, ProgramIcons::Icon(ProgramIcons::kInformationDisabled));
    info->SetIconPlacement(CMyButton::Placement::Centred);
    info->setAutoDefault(false);
    info->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(info, 1, 3, Qt::AlignLeft);

    auto* path = Numbered(new CMyComboBox(panel), read ? 1225 : 1226);
    path->setMinimumContentsLength(34);
    grid->addWidget(path, 2, 2);
    auto* browse = Numbered(new QPushButton(QStringLiteral("Browse..."), panel), read ? 1015 : 1017);
    browse->setAutoDefault(false);
    grid->addWidget(browse, 2, 3);

    auto* description = Numbered(new QPlainTextEdit(panel), read ? 1012 : 1014);
    description->setTabChangesFocus(true);
    // The height fits three lines plus frame and margin. For example, a line spacing of 16 with a
    // 1-pixel frame gives 48 + 2 × (1 + 4) = 58 pixels.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 +
                                2 * (description->frameWidth() + 4));
    // The read description is typed by the user and passed to ReadDisk. The write description only
    // displays the image's own description, set by ShowImageInformation.
    description->setReadOnly(!read);
    grid->addWidget(description, 3, 2, 1, 2);

    auto* action =
        Numbered(new CMyButton(read ? QStringLiteral("Read Disk") : QStringLiteral("Write Disk"), panel),
                 read ? 1016 : 1018);
    action->SetIcon(CMyButton::State::Normal,
                    ProgramIcons::Icon(read ? ProgramIcons::kReadDisk : ProgramIcons::kWriteDisk));
    action->SetIcon(CMyButton::State::Disabled, ProgramIcons::Icon(read ? ProgramIcons::kReadDiskDisabled
                                                                        : ProgramIcons::kWriteDiskDisabled));
    action->SetIconPlacement(CMyButton::Placement::AboveCaption, 9);
    action->SetIconPixels(PicturePixels(*this));
    action->setAutoDefault(false);
    // The action button is at least 14 average characters wide.
    action->setMinimumWidth(fontMetrics().averageCharWidth() * 14);
    grid->addWidget(action, 1, 4, 3, 1);
    grid->setColumnStretch(2, 1);

    // The pointers are kept so that SelectMode, keyPressEvent and the operations can reach each
    // panel's controls later.
    if (read) {
        m_readRadio = radio;
        m_readPicture = picture;
        m_readDrives = drives;
        m_readInfo = info;
        m_readPath = path;
        m_readBrowse = browse;
        m_readDescription = description;
        m_readButton = action;
        connect(browse, &QPushButton::clicked, this, &CDravelonDlg::BrowseRead);
        connect(action, &QPushButton::clicked, this, &CDravelonDlg::ReadDisk);
        connect(info, &QPushButton::clicked, this, [this] { DriveInformation(*m_readDrives); });
    } else {
        m_writeRadio = radio;
        m_writePicture = picture;
        m_writeDrives = drives;
        m_writeInfo = info;
        m_writePath = path;
        m_writeBrowse = browse;
        m_writeDescription = description;
        m_writeButton = action;
        connect(browse, &QPushButton::clicked, this, &CDravelonDlg::BrowseWrite);
        connect(action, &QPushButton::clicked, this, &CDravelonDlg::WriteDisk);
        connect(info, &QPushButton::clicked, this, [this] { DriveInformation(*m_writeDrives); });
    }
    return panel;
}

// The instance watcher is created only when PublishOwnWindow returns 1. Paths handed over by
// another start then arrive through HandedOver. The saved placement is restored after the base
// dialog's own initialisation.
void CDravelonDlg::InitDialog() {
    CMyDialog::InitDialog();
    if (m_checker != nullptr && m_checker->PublishOwnWindow() == 1) {
        m_watcher = new CInstanceWatcher(*m_checker, this);
        connect(m_watcher, &CInstanceWatcher::HandedOver, this, &CDravelonDlg::HandedOver);
        m_watcher->Start();
    }
    RestorePlacement(LoadPlacement(kPlacementKey), true, false);
    StartDeviceMonitor();
}

// SelectMode enables one panel's controls, disables the other's, and swaps the two panel pictures
// between active and inactive.
void CDravelonDlg::SelectMode(Mode mode) {
    m_mode = mode;
    const bool read = mode == Mode::Read;
    {
        // Without the blockers, setChecked would emit toggled, and the slot connected in
        // BuildPanel would call SelectMode again.
        const QSignalBlocker blockRead(m_readRadio);
        const QSignalBlocker blockWrite(m_writeRadio);
        m_readRadio->setChecked(read);
        m_writeRadio->setChecked(!read);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_readDrives, m_readPath, m_readBrowse, m_readButton, m_readInfo, m_readDescription,
             m_readLabels[0], m_readLabels[1], m_readLabels[2]}) {
        widget->setEnabled(read);
    }
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_writeDrives, m_writePath, m_writeBrowse, m_writeButton, m_writeInfo, m_writeDescription,
             m_writeLabels[0], m_writeLabels[1], m_writeLabels[2]}) {
        widget->setEnabled(!read);
    }
    // The image information group is active only in write mode, the mode that displays an image.
    m_information->SetActive(!read);
    const int pixels = PicturePixels(*this);
    const QSize size(pixels, pixels);
    m_readPicture->setPixmap(
        ProgramIcons::Icon(read ? ProgramIcons::kReadPanelActive : ProgramIcons::kReadPanelInactive)
            .pixmap(size, devicePixelRatioF()));
    m_writePicture->setPixmap(
        ProgramIcons::Icon(read ? ProgramIcons::kWritePanelInactive : ProgramIcons::kWritePanelActive)
            .pixmap(size, devicePixelRatioF()));
}

// Exit, the import and the boot disk wizard do not set m_busy. The wizard is connected to
// DevicesChanged so that it follows device changes while it is open.
void CDravelonDlg::RunCommand(int id) {
    if (id == kCommandExit) {
        close();
        return;
    }
    if (id == kCommandImportPlinthor) {
        RunLegacyImportCommand(this, m_ui, m_settings);
        return;
    }
    if (id == kCommandBootDiskWizard) {
        RunBootDiskWizard(
            this, m_settings, m_system, m_lists.physical, m_sound, [this](CBootDiskWizardDlg* wizard) {
                connect(this, &CDravelonDlg::DevicesChanged, wizard, &CBootDiskWizardDlg::DeviceChanged);
            });
        return;
    }
    // The commands run operations too: no device change redraws the lists
    // under their feet, and a path handed in meanwhile waits.
    m_busy = true;
    m_commands->Run(id);
    m_busy = false;
    CatchUp();
}

// The command runs from the event loop after the current event. If an operation is running by
// then, the id is stored, and CatchUp posts it again later. Only the last stored id is kept.
void CDravelonDlg::PostCommand(int id) {
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (m_busy) {
                m_pendingCommand = id;
                return;
            }
            RunCommand(id);
        },
        Qt::QueuedConnection);
}

// Settings changes take effect on the UI options and the effects at once. The drive lists are
// rebuilt because MakeDriveListItems and RefreshDriveLists both read the settings.
void CDravelonDlg::SettingsChanged() {
    UiOptions::SetTooltipDelay(m_settings.TooltipDelay);
    UiOptions::SetFadeWhileDragging(m_settings.AlphaBlending != 0);
    UiOptions::SetGridLines(m_settings.GridlinesList != 0);
    if (Effects() != nullptr) {
        if (m_settings.AlphaBlending != 0) {
            Effects()->Enable();
        } else {
            Effects()->Disable();
        }
    }
    RefreshDriveLists();
}

std::optional<std::string> CDravelonDlg::ChooseSettingsFile() {
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open Skerrow Settings File"), QString(),
                                     QStringLiteral("Skerrow Settings Files (*.ssf)"));
    // An empty name from the dialog means the user cancelled, so no value is returned.
    return file.isEmpty() ? std::nullopt : std::optional<std::string>(file.toStdString());
}

void CDravelonDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // The focused control had its chance; the window never closes on it.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter presses a button only where one has the focus; in a field it
        // does nothing, so that it never starts an operation unasked.
        QWidget* focus = focusWidget();
        // Only these six buttons respond to Enter. With the focus anywhere else, including the
        // path fields and the description, Enter is swallowed.
        for (QPushButton* button :
             {static_cast<QPushButton*>(m_readBrowse), static_cast<QPushButton*>(m_readButton),
              static_cast<QPushButton*>(m_writeBrowse), static_cast<QPushButton*>(m_writeButton),
              static_cast<QPushButton*>(m_readInfo), static_cast<QPushButton*>(m_writeInfo)}) {
            if (focus == button && button->isEnabled()) {
                button->click();
                break;
            }
        }
        event->accept();
        return;
    }
    default:
        CMyDialog::keyPressEvent(event);
    }
}

// Drags are refused while an operation runs, or when the first URL is not a local file.
void CDravelonDlg::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!m_busy && !urls.isEmpty() && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

// A drop can still arrive while an operation runs. In that case HandInPath stores the path, and
// CatchUp picks it up afterwards.
void CDravelonDlg::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return;
    }
    event->acceptProposedAction();
    // Of several files only the first counts.
    HandInPath(urls.front().toLocalFile().toStdString(), PathSource::Drop);
}

// The window is brought forward even when the handed-over text is not a path to take.
void CDravelonDlg::HandedOver(const QString& text, bool hasText) {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    const std::optional<std::string> handed =
        hasText ? std::optional<std::string>(text.toStdString()) : std::nullopt;
    if (IsHandedOverPath(handed)) {
        HandInPath(*handed, PathSource::SecondStart);
    }
}

// While an operation runs, the path is only stored, replacing any earlier one. A settings file
// opens the editor, and the result is true only when that file came from the command line. A
// dropped folder is refused with a message. Any other path switches to write mode and shows the
// image's information.
bool CDravelonDlg::HandInPath(const std::string& path, PathSource source) {
    if (m_busy) {
        m_pendingPath = path;
        return false;
    }
    if (IsSettingsFilePath(path)) {
        m_busy = true;
        m_selfExe->EditFile(path);
        m_busy = false;
        CatchUp();
        return source == PathSource::CommandLine;
    }
    if (source == PathSource::Drop && platform::IsFolder(path)) {
        m_ui.ShowMessage(UiTextNumber(kMsgFolderNotImage, path), MessageIcon::None);
        return false;
    }
    SelectMode(Mode::Write);
    m_writeRadio->setFocus();
    m_writePath->setEditText(QString::fromStdString(path));
    ShowImageInformation();
    return false;
}

// If the monitor fails to start, m_monitor stays null and no notifier is made, so DeviceEvents
// never runs. The drive lists are then rebuilt only when RefreshDriveLists is called elsewhere.
void CDravelonDlg::StartDeviceMonitor() {
    auto monitor = std::make_unique<platform::DeviceMonitor>();
    if (monitor->Start() != 0) {
        // Without events the lists are still right after every start.
        return;
    }
    m_monitor = std::move(monitor);
    m_monitorNotifier = new QSocketNotifier(m_monitor->Descriptor(), QSocketNotifier::Read, this);
    connect(m_monitorNotifier, &QSocketNotifier::activated, this, &CDravelonDlg::DeviceEvents);
}

// All queued events are drained with a zero timeout, so that the notifier does not fire again for
// them. A whole batch causes a single DeviceChanged.
void CDravelonDlg::DeviceEvents() {
    platform::DeviceEvent event;
    bool any = false;
    while (m_monitor->Next(event, 0)) {
        any = true;
    }
    if (any) {
        DeviceChanged();
    }
}

// The wizard hears about the change at once through DevicesChanged, while the window's own lists
// wait for the refresh timer.
void CDravelonDlg::DeviceChanged() {
    m_refreshTimer.start();
    emit DevicesChanged();
}

// The flag is cleared first, so a refresh that was deferred during an operation does not run
// twice. Each error is shown in its own message. The read and write lists get the same items.
void CDravelonDlg::RefreshDriveLists() {
    m_refreshAfterOperation = false;
    std::vector<std::string> errors;
    ::RefreshDriveLists(m_lists, m_settings, m_system, errors);
    for (const std::string& error : errors) {
        m_ui.ShowMessage(error, MessageIcon::None);
    }
    const std::vector<DriveListItem> items = MakeDriveListItems(m_lists, m_settings);
    FillDriveList(*m_readDrives, items);
    FillDriveList(*m_writeDrives, items);
}

// The selection is kept across the refill. ReselectItem gets the old text and position. An open
// drop-down list is closed while the items are replaced and then reopened.
void CDravelonDlg::FillDriveList(CMyComboBoxEx& list, const std::vector<DriveListItem>& items) {
    const std::string rememberedText = list.currentText().toStdString();
    const int rememberedPosition = list.currentIndex();
    const bool open = list.view()->isVisible();
    if (open) {
        list.hidePopup();
    }
    list.clear();
    for (const DriveListItem& item : items) {
        list.AddItem(QString::fromStdString(item.text), static_cast<int>(item.image), item.indent, item.data);
    }
    list.setCurrentIndex(ReselectItem(items, rememberedText, rememberedPosition));
    if (open) {
        list.showPopup();
    }
}

// An empty list gives index -1, and an item whose drive is no longer in m_lists gives null. Both
// show the same message and return false.
bool CDravelonDlg::SelectedDrive(const CMyComboBoxEx& list, CDiskDrive& drive) {
    const int index = list.currentIndex();
    const CDiskDrive* chosen = index >= 0 ? DriveOfItem(m_lists, list.Data(index)) : nullptr;
    if (chosen == nullptr) {
        m_ui.ShowMessage(UiTextNumber(kMsgNoDriveToChoose), MessageIcon::None);
        return false;
    }
    drive = *chosen;
    return true;
}

// The image is read into a new object. If reading fails, the previously displayed image and its
// information stay as they were. The first partition is shown whenever the image has any.
bool CDravelonDlg::ShowImageInformation() {
    auto image = std::make_unique<CImageFile>();
    if (!ReadImageForDisplay(m_ui, m_writePath->currentText().toStdString(), *image)) {
        return false;
    }
    const ImageInformation information = DescribeImage(*image);
    m_writeDescription->setPlainText(QString::fromStdString(information.description));
    m_displayed = std::move(image);
    m_information->Show(information);
    if (!information.partitions.empty()) {
        PartitionChosen(0);
    }
    return true;
}

// index is -1 when nothing is chosen, and nothing happens then, as it does when no image is
// displayed.
void CDravelonDlg::PartitionChosen(int index) {
    PartitionInformation partition;
    if (m_displayed != nullptr && index >= 0 &&
        DescribePartition(*m_displayed, m_information->PartitionChooser()->Data(index), partition)) {
        m_information->ShowPartition(partition);
    }
}

void CDravelonDlg::BrowseRead() {
    std::string path;
    // A result of 0 means a file was chosen. Any other result leaves the field unchanged.
    if (RunSaveImageDialog(this, m_ui, false, m_settings.LastFileExt, path) == 0) {
        m_readPath->setEditText(QString::fromStdString(path));
    }
}

void CDravelonDlg::BrowseWrite() {
    std::string path;
    if (RunOpenImageDialog(this, m_ui, true, path) == 0) {
        m_writePath->setEditText(QString::fromStdString(path));
        ShowImageInformation();
    }
}

// OperationEnded runs even when the steps stopped early, so the signal and CatchUp happen on every
// path.
void CDravelonDlg::ReadDisk() {
    OperationEnded(ReadDiskSteps());
}

// An empty field opens the Browse dialog first. If that is cancelled, nothing else happens. The
// history is saved before the drive is checked, so the path is remembered even if no drive is
// selected. m_busy covers only the operation itself.
std::optional<OperationResult> CDravelonDlg::ReadDiskSteps() {
    if (m_readPath->currentText().isEmpty()) {
        BrowseRead();
        if (m_readPath->currentText().isEmpty()) {
            return std::nullopt;
        }
    }
    const std::string path = m_readPath->currentText().toStdString();
    m_readPath->AddEditTextToHistory();
    SaveFileHistory(kReadHistoryKey, kReadHistoryPrefix, FromQt(m_readPath->Entries()));
    CDiskDrive drive(m_system);
    if (!SelectedDrive(*m_readDrives, drive)) {
        return std::nullopt;
    }
    const auto chooseSettingsFile = [this] { return ChooseSettingsFile(); };
    m_busy = true;
    const std::optional<OperationResult> result =
        m_actions->ReadDisk(drive, path, m_readDescription->toPlainText().toStdString(), chooseSettingsFile);
    m_busy = false;
    return result;
}

void CDravelonDlg::WriteDisk() {
    OperationEnded(WriteDiskSteps());
}

// The image is read and displayed again just before writing, so the information shown matches the
// file about to be written. A file that cannot be read stops the write.
std::optional<OperationResult> CDravelonDlg::WriteDiskSteps() {
    if (m_writePath->currentText().isEmpty()) {
        BrowseWrite();
        if (m_writePath->currentText().isEmpty()) {
            return std::nullopt;
        }
    }
    const std::string path = m_writePath->currentText().toStdString();
    m_writePath->AddEditTextToHistory();
    SaveFileHistory(kWriteHistoryKey, kWriteHistoryPrefix, FromQt(m_writePath->Entries()));
    if (!ShowImageInformation()) {
        return std::nullopt;
    }
    CDiskDrive drive(m_system);
    if (!SelectedDrive(*m_writeDrives, drive)) {
        return std::nullopt;
    }
    m_busy = true;
    const std::optional<OperationResult> result = m_actions->WriteDisk(path, drive);
    m_busy = false;
    return result;
}

// The drive is refreshed before the dialog opens, so the dialog shows its current state. A
// non-zero result shows the drive's error text instead. Physical and logical drives get different
// dialogs.
void CDravelonDlg::DriveInformation(const CMyComboBoxEx& list) {
    CDiskDrive drive(m_system);
    if (!SelectedDrive(list, drive)) {
        return;
    }
    if (drive.Refresh() != 0) {
        m_ui.ShowMessage(drive.Error().Text, MessageIcon::None);
        return;
    }
    const QString text = QString::fromStdString(
        DriveDisplayText(drive, m_settings.LogicalDrivesTags, m_settings.PhysicalDrivesTags));
    if (drive.Info().IsPhysical()) {
        CDiskInfoPhysicalDlg dialog(drive, text, this);
        dialog.exec();
    } else {
        CDiskInfoLogicalDlg dialog(drive, text, this);
        dialog.exec();
    }
}

// Each operation gets its own modal progress dialog. Its result becomes the operation's result.
OperationResult CDravelonDlg::RunOperation(Operation& operation, const OperationOptions& options) {
    CProgressDlg dialog(this, m_sound);
    return dialog.Run(operation, options);
}

void CDravelonDlg::OperationEnded(std::optional<OperationResult> result) {
    // When there is no result, because the operation was refused, answered No or stopped early, 0
    // is emitted.
    emit OperationFinished(result ? static_cast<int>(*result) : 0);
    CatchUp();
}

// The deferred work runs in this order: the drive refresh, then the stored command, then the
// stored path. The command is only posted, so it runs after the path has been handed in. A stored
// path is always handed in as SecondStart.
void CDravelonDlg::CatchUp() {
    if (m_refreshAfterOperation) {
        RefreshDriveLists();
    }
    if (m_pendingCommand) {
        // The command is taken out before it is posted, so a command stored later is not lost.
        PostCommand(*std::exchange(m_pendingCommand, std::nullopt));
    }
    if (m_pendingPath) {
        const std::string path = *m_pendingPath;
        m_pendingPath.reset();
        HandInPath(path, PathSource::SecondStart);
    }
}

// The text in each field is added to its history first, so a path that was typed but never used is
// also remembered.
void CDravelonDlg::SaveHistories() {
    m_readPath->AddEditTextToHistory();
    m_writePath->AddEditTextToHistory();
    SaveFileHistory(kReadHistoryKey, kReadHistoryPrefix, FromQt(m_readPath->Entries()));
    SaveFileHistory(kWriteHistoryKey, kWriteHistoryPrefix, FromQt(m_writePath->Entries()));
}

// Every way of closing the dialog passes through done, so the histories and the placement are
// saved before the base class ends the dialog.
void CDravelonDlg::done(int result) {
    SaveHistories();
    SavePlacement(kPlacementKey, Placement(), true, false);
    CMyDialog::done(result);
}
