// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class CSettings;
class QWidget;
class UserInterface;

// The filters of "Open Plinthor File", each a shown text with its pattern.
QStringList LegacyImportFilters();

// "Import Plinthor...": the file dialogs of the window around the import
// itself, which runs on this thread (a floppy is small). The chosen kind of
// image file is remembered in `settings` as for any other image file.
void RunLegacyImportCommand(QWidget* parent, UserInterface& ui, CSettings& settings);
