// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexeoptionsdlg.h"

#include "core/settings/selfexesettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One box of the refused set: its control number, its caption, and its bit in the refused-systems
// value.
struct SystemChoice {
    int number;
    const char* text;
    std::int32_t bit;
};

// The operating-system classes the refused set is made of, in the order shown.
constexpr SystemChoice kSystems[] = {
    {1028, "Windows 98", 0x002},
    {1029, "Windows 98 SE", 0x004},
    {1031, "Windows ME", 0x008},
    {1034, "Windows 2000", 0x010},
    {1036, "Windows XP Home", 0x020},
    {1038, "Windows XP Professional", 0x040},
    {1040, "Windows 2003 Server", 0x080},
    {1050, "Windows Vista", 0x100},
    {1043, "Any later Windows version", 0x001},
};

} // namespace

CSelfExeOptionsDlg::CSelfExeOptionsDlg(const CSelfExeSettings& settings, QWidget* parent)
    : CSelfExePage(165, QStringLiteral("Options"), QStringLiteral("Settings for how the Skerrow will behave"),
                   parent) {
    auto* group = new QGroupBox(QStringLiteral("Do not allow to execute on"), this);
    auto* grid = new QGridLayout(group);
    std::int32_t shown = 0;
    int index = 0;
    for (const SystemChoice& choice : kSystems) {
        QCheckBox* box =
            AddCheck(choice.number, QString::fromUtf8(choice.text), settings.WINVERFAILEXECUTE & choice.bit);
        // AddCheck made the box a child of the page; it is moved into the group box that frames
        // it.
        box->setParent(group);
        // Five boxes per column: index 0 to 4 fill column 0, index 5 to 8 fill rows 0 to 3 of
        // column 1, so "Any later Windows version" lands in row 3 of column 1.
        grid->addWidget(box, index % 5, index / 5);
        m_systems.push_back({box, choice.bit});
        // After the loop `shown` holds every bit a box stands for, 0x1FF.
        shown |= choice.bit;
        ++index;
    }
    // Stored bits that no box shows are kept aside for Apply: a stored 0x202 checks the 0x002 box
    // and keeps 0x200 here.
    m_otherBits = settings.WINVERFAILEXECUTE & ~shown;
    // A stored level outside 0 to 2 leaves the list with no selection, and Value then returns the
    // stored number unchanged.
    m_level = AddList(1228,
                      {QStringLiteral("asInvoker"), QStringLiteral("highestAvailable"),
                       QStringLiteral("requireAdministrator")},
                      settings.EXECUTIONLEVEL);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addSpacing(8);
    layout->addWidget(AddLabel(QStringLiteral("Execution level for Windows Vista and later"), m_level));
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(m_level);
    levelRow->addStretch(1);
    layout->addLayout(levelRow);
    layout->addStretch(1);
}

void CSelfExeOptionsDlg::Apply(CSelfExeSettings& settings) const {
    // Starts from the unshown bits and adds the bit of each checked box, so an unchecked box
    // clears its bit. With 0x200 kept and XP Home and Vista checked: 0x200 | 0x020 | 0x100 =
    // 0x320.
    std::int32_t refused = m_otherBits;
    for (const SystemBox& system : m_systems) {
        if (Flag(*system.box) != 0) {
            refused |= system.bit;
        }
    }
    settings.WINVERFAILEXECUTE = refused;
    settings.EXECUTIONLEVEL = Value(*m_level);
}
