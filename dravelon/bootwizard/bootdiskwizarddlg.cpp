// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootwizard/bootdiskwizarddlg.h"

#include "core/bootdisk/bootdiskmessages.h"
#include "core/frontend/uitext.h"
#include "core/settings/settings.h"
#include "dravelon/bootwizard/bootdiskdlg.h"
#include "dravelon/bootwizard/bootfilesdlg.h"
#include "dravelon/bootwizard/bootpartitiondlg.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

CBootDiskWizardDlg::CBootDiskWizardDlg(const CSettings& settings, platform::DeviceSystem& system,
                                       const DriveList& physical, CEndSound* sound, QWidget* parent)
    : CMyDialog(parent), m_settings(settings), m_ui(this, sound),
      m_wizard(m_ui, system, DriveTextTemplates{settings.LogicalDrivesTags, settings.PhysicalDrivesTags}) {
    setObjectName(ControlName(251));
    setWindowTitle(QStringLiteral("Boot Disk Wizard"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The pages are stored in the wizard's page order, since ShowPage indexes m_pages with the
    // wizard's page numbers.
    m_drivePage = new CBootDiskDlg(m_wizard, m_ui, physical, this);
    m_partitionPage = new CBootPartitionDlg(m_wizard, m_ui, this);
    m_filesPage = new CBootFilesDlg(m_wizard, m_ui, this);
    m_pages = {m_drivePage, m_partitionPage, m_filesPage};

    // The pages take turns in one place; the frame is as large as the largest.
    m_stack = new QStackedLayout;
    for (CBootWizardPage* page : m_pages) {
        m_stack->addWidget(page);
        // Every page answers through one slot, which moves the wizard on.
        connect(page, &CBootWizardPage::Answered, this, &CBootDiskWizardDlg::PageAnswered);
    }

    // An etched line above the buttons.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_back = Numbered(new QPushButton(QStringLiteral("< &Back"), this), 1169);
    m_next = Numbered(new QPushButton(QStringLiteral("&Next >"), this), 1168);
    m_cancel = Numbered(new QPushButton(QStringLiteral("&Cancel"), this), 1166);
    for (QPushButton* button : {m_back, m_next, m_cancel}) {
        // Turning auto-default off on all three leaves Next as the only default button.
        button->setAutoDefault(false);
    }
    // Enter in a page's field goes on, as "Next" would.
    m_next->setDefault(true);
    connect(m_back, &QPushButton::clicked, this, [this] { Pressed(WizardCode::Back); });
    connect(m_next, &QPushButton::clicked, this, [this] { Pressed(WizardCode::Next); });
    // Cancel ends the dialog directly, without asking the page.
    connect(m_cancel, &QPushButton::clicked, this, &CBootDiskWizardDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(fontMetrics().averageCharWidth() * 2);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    // The pages reach the frame's edges; the buttons keep a margin that grows
    // with the font.
    layout->setContentsMargins(0, 0, 0,
                               std::max(layout->contentsMargins().bottom(), fontMetrics().height() * 2 / 3));
    layout->addLayout(m_stack, 1);
    layout->addWidget(line);
    auto* buttonArea = new QVBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // The button row is indented like a normal layout's sides, while the pages run to the edges.
    buttonArea->setContentsMargins(margin, 0, margin, 0);
    buttonArea->addLayout(buttons);
    layout->addLayout(buttonArea);

    // Room for the texts of the pages without crowding them.
    setMinimumWidth(fontMetrics().averageCharWidth() * 72);
    // The drive page is shown first, so m_current is valid from here on.
    ShowPage(BootDiskWizard::kDrivePage);
}

CBootDiskWizardDlg::~CBootDiskWizardDlg() = default;

void CBootDiskWizardDlg::InitDialog() {
    CMyDialog::InitDialog();
    if (m_settings.PhysicalDrives == 0) {
        // Without the physical drives the wizard has nothing to work on: it
        // says so and ends at once.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_ui.ShowMessage(UiTextNumber(kMsgNeedPhysicalDrives), MessageIcon::None);
                reject();
            },
            Qt::QueuedConnection);
    }
}

void CBootDiskWizardDlg::DeviceChanged() {
    // Passed on whatever page is shown, so the drive list stays current for a return with Back.
    m_drivePage->DeviceChanged();
}

void CBootDiskWizardDlg::EnableButtons(bool enabled) {
    // Back also needs the wizard to allow going back from the current page.
    m_back->setEnabled(enabled && m_wizard.BackEnabled());
    m_next->setEnabled(enabled);
    m_cancel->setEnabled(enabled);
}

void CBootDiskWizardDlg::Pressed(WizardCode code) {
    if (m_current < 0) {
        return;
    }
    // The buttons stay disabled until the page answers through PageAnswered, so a second press
    // cannot post a second code to the page.
    EnableButtons(false);
    m_pages[static_cast<std::size_t>(m_current)]->Post(code);
}

// Every answer enables the buttons again; the page shown next is always the one the wizard names.
void CBootDiskWizardDlg::PageAnswered(int code) {
    EnableButtons(true);
    switch (static_cast<WizardCode>(code)) {
    case WizardCode::Back:
        m_wizard.Back();
        break;
    case WizardCode::Next:
        if (m_current == BootDiskWizard::kDrivePage) {
            // Refused or not, the wizard knows which page comes now.
            m_wizard.DriveNext(m_drivePage->SelectedDrive());
        }
        // Finished ends the dialog with accept instead of showing a page.
        if (m_wizard.Finished()) {
            accept();
            return;
        }
        break;
    default:
        break;
    }
    ShowPage(m_wizard.CurrentPage());
}

void CBootDiskWizardDlg::ShowPage(int index) {
    m_next->setFocus();
    // The old page is hidden and told Hidden only when the page changes; the new page gets Shown
    // even when it is the same one.
    if (m_current >= 0 && m_current != index) {
        m_pages[static_cast<std::size_t>(m_current)]->hide();
        m_pages[static_cast<std::size_t>(m_current)]->Post(WizardCode::Hidden);
    }
    m_current = index;
    CBootWizardPage* page = m_pages[static_cast<std::size_t>(index)];
    m_stack->setCurrentWidget(page);
    page->Post(WizardCode::Shown);
    m_back->setEnabled(m_wizard.BackEnabled());
    // The wizard supplies the Next label, which can differ from page to page.
    m_next->setText(QString::fromStdString(m_wizard.NextButtonText()));
    update();
}

void RunBootDiskWizard(QWidget* parent, const CSettings& settings, platform::DeviceSystem& system,
                       const DriveList& physical, CEndSound* sound,
                       const std::function<void(CBootDiskWizardDlg*)>& opened) {
    // A refusal is shown over the parent and no dialog is built.
    if (const std::optional<int> refusal =
            BootDiskWizard::OpeningRefusal(settings.PhysicalDrives != 0, physical)) {
        WidgetUserInterface(parent).ShowMessage(UiTextNumber(*refusal), MessageIcon::None);
        return;
    }
    CBootDiskWizardDlg wizard(settings, system, physical, sound, parent);
    if (opened) {
        // The pointer given to `opened` is valid only until this function returns, since the
        // dialog lives on the stack.
        opened(&wizard);
    }
    // Blocks until the wizard is finished, cancelled or refused at start.
    wizard.exec();
}
