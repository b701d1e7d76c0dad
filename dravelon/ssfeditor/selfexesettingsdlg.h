// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/dialogs/pagetree.h"
#include "dravelon/ssfeditor/selfexepage.h"
#include "dravelon/ui/mydialog.h"

#include <vector>

class CSelfExeSettings;

// The wizard settings editor: the ten pages in a tree on the left, the chosen
// page under a banner with its title and description. Each page works on a
// copy of the document's values; OK writes every page's values into the
// document, Cancel leaves it as it was.
class CSelfExeSettingsDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CSelfExeSettingsDlg(CSelfExeSettings& document, QWidget* parent = nullptr);

    const std::vector<CSelfExePage*>& Pages() const { return m_pages.Pages(); }
    CSelfExePage* CurrentPage() const { return m_pages.Current(); }
    void SelectPage(const CSelfExePage& page) { m_pages.Select(page); }

public slots:
    void accept() override;

private:
    CSelfExeSettings& m_document;
    PageTree<CSelfExePage> m_pages;
};
