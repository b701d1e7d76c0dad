// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"
#include "dravelon/web/webpost.h"

class CVersionHistoryBrowser;
class QPushButton;

// "Check For Updates": the version history the maker's server sends in
// answer to an update check, in a resizable window that keeps its placement.
// Until the answer is there the page says it is being retrieved; a failure
// is said in its place.
class CCheckForUpdatesDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CCheckForUpdatesDlg(QWidget* parent = nullptr, WebLimits limits = {});

    CVersionHistoryBrowser* Browser() const { return m_browser; }
    // Whether the answer (or the failure) has been shown.
    bool Loaded() const { return m_loaded; }

    static constexpr int kDesignWidth = 563;
    static constexpr int kDesignHeight = 355;

signals:
    void PageLoaded();

public slots:
    void done(int result) override;

protected:
    void InitDialog() override;

private:
    void Answered(const WebAnswer& answer);

    CVersionHistoryBrowser* m_browser;
    CWebPost m_post;
    bool m_loaded = false;
};
