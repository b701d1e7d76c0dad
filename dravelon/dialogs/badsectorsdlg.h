// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/frontend/badsectorlist.h"
#include "dravelon/ui/mydialog.h"

#include <QString>

#include <functional>

class CMyListCtrl;
class QLabel;

// "Bad Sectors": the sectors a read could not read, with their offsets, as a
// sortable list that can be saved as text.
class CBadSectorsDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CBadSectorsDlg(const BadSectorList& list, QWidget* parent = nullptr);

    CMyListCtrl* List() const { return m_list; }
    QString SummaryText() const;

    // Writes the list as shown to `path`, asking before an existing file is
    // replaced. False when nothing was written (refused, answered No, or the
    // write failed; the user has been told).
    bool SaveTo(const QString& path);

    // Asks for the file "Save As..." writes; empty when cancelled. Tests replace it.
    std::function<QString()> chooseFile;

    static constexpr int kSectorColumnWidth = 150;
    static constexpr int kOffsetColumnWidth = 193;

protected:
    void InitDialog() override;

private:
    void SaveAs();

    CMyListCtrl* m_list;
    QLabel* m_summary;
};
