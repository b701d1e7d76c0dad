// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

#include <string>

class QPlainTextEdit;

// "Change Description": the image file's path and its description, to edit.
class CChangeDescriptionDlg final : public CMyDialog {
    Q_OBJECT

public:
    CChangeDescriptionDlg(const std::string& path, const std::string& description, QWidget* parent = nullptr);

    // The edited text.
    std::string Description() const;

private:
    QPlainTextEdit* m_description;
};
