// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"

class CHyperLink;

// "About Dravelon": the program, its version and release date, a notice and a
// link to the maker's web site.
class CAboutDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    CHyperLink* Link() const { return m_link; }

    static constexpr const char* kWebsite = "https://www.kelvane.example/dravelon/";

private:
    CHyperLink* m_link;
};
