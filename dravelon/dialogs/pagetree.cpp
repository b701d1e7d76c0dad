// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/dialogs/pagetree.h"

#include "dravelon/dialogs/settingsbanner.h"
#include "dravelon/ui/controlid.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Creates the tree, the settings banner, the page stack and OK/Cancel, and lays them out. It
// returns the pointers the caller needs. It does not connect the tree to the stack.
PageTreeLayout LayOutPageTree(QDialog& dialog, const QString& widestCaption) {
    // Value-initialising the struct leaves any member not set below as null.
    PageTreeLayout layout{};
    layout.tree = Numbered(new QTreeWidget(&dialog), 1057);
    layout.tree->setHeaderHidden(true);
    layout.tree->setRootIsDecorated(true);
    // The tree is as wide as its longest nested caption; the page gets the rest.
    layout.tree->setFixedWidth(dialog.fontMetrics().horizontalAdvance(widestCaption) + 60);

    // Only the banner's title, description and frame pointers are used. The banner object itself
    // ends when this function returns.
    const SettingsBanner banner(&dialog);
    layout.title = banner.title;
    layout.description = banner.description;
    layout.stack = Numbered(new QStackedWidget(&dialog), 1058);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    Numbered(buttons->button(QDialogButtonBox::Ok), 1);
    Numbered(buttons->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* right = new QVBoxLayout;
    // The gap between the banner and the page is 3 pixels.
    right->setSpacing(3);
    right->addWidget(banner.frame);
    right->addWidget(layout.stack, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(layout.tree);
    // The tree has a fixed width, so the stretch gives all spare width to the banner and the page.
    top->addLayout(right, 1);
    auto* whole = new QVBoxLayout(&dialog);
    // The tree and page area take all spare height, and the buttons stay at the bottom.
    whole->addLayout(top, 1);
    whole->addWidget(buttons);
    return layout;
}
