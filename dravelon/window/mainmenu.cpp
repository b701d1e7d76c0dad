// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/mainmenu.h"

#include "dravelon/ui/controlid.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// Table order is menu order. Entries of one popup must stay next to each other, because a new menu
// is opened whenever the popup text changes. A popup listed again after another would make a
// second menu of the same name. separatorAfter puts a line below that entry.
constexpr MainMenuCommand kCommands[] = {
    {32779, "&File", "Conver&t...", "Ctrl+T", false},
    {32778, "&File", "Check &Integrity...", "Ctrl+I", false},
    {32780, "&File", "Change &Description...", "Ctrl+D", true},
    {32789, "&File", "Import &Plinthor...", "Ctrl+F", true},
    {32794, "&File", "&Varnholt...", "Ctrl+M", true},
    {kCommandExit, "&File", "E&xit", "", false},
    {32775, "&Edit", "&Settings...", "", false},
    {32782, "&Skerrow", "&New Set", "Ctrl+N", false},
    {32783, "&Skerrow", "&Open Set...", "Ctrl+O", true},
    {32784, "&Skerrow", "&Preview Set...", "Ctrl+P", false},
    {32790, "&Disk", "&Boot Disk Wizard...", "", false},
    {32781, "&Disk", "&Erase Disk Surface...", "", false},
    {32792, "&Disk", "&Create ISO From CD/DVD...", "", false},
    {32785, "&Help", "Check For &Updates...", "", false},
    {32776, "&Help", "&Documentation...", "", false},
    {32786, "&Help", "Online &Support...", "", false},
    {32777, "&Help", "&Feedback...", "", true},
    {57664, "&Help", "&About Dravelon...", "", false},
};

} // namespace

// The bar, its menus and their actions all have window as parent, so they live as long as the
// window.
QMenuBar* CreateMainMenu(QWidget* window, const std::function<void(int)>& run) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(ControlName(129));
    QMenu* menu = nullptr;
    QString popup;
    for (const MainMenuCommand& command : kCommands) {
        // menu is null only for the first entry, which always opens the first menu.
        if (menu == nullptr || popup != QLatin1String(command.popup)) {
            popup = QString::fromUtf8(command.popup);
            menu = bar->addMenu(popup);
        }
        QAction* action = menu->addAction(QString::fromUtf8(command.text));
        action->setObjectName(ControlName(command.id));
        // An empty key leaves the action without a shortcut. WindowShortcut makes each key work
        // anywhere in the window, not only while the menu is open.
        if (command.key[0] != '\0') {
            action->setShortcut(QKeySequence(QString::fromUtf8(command.key)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // The lambda copies id and run, so the caller's function object does not have to outlive
        // this call.
        const int id = command.id;
        QObject::connect(action, &QAction::triggered, window, [run, id] { run(id); });
        if (command.separatorAfter) {
            menu->addSeparator();
        }
    }
    // The help command is added to the window rather than to a menu, so F1 works without any
    // visible entry.
    auto* help = new QAction(window);
    help->setObjectName(ControlName(kCommandHelp));
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::WindowShortcut);
    window->addAction(help);
    QObject::connect(help, &QAction::triggered, window, [run] { run(kCommandHelp); });
    return bar;
}
