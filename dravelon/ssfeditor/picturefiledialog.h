// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QWidget;

// "Open Picture File": asks for an existing BMP, JPG or PNG file for a page of
// the wizard settings editor; nothing when cancelled. The file is not loaded
// here.
std::optional<QString> ChoosePictureFile(QWidget* page);
