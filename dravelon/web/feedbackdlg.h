// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dravelon/ui/mydialog.h"
#include "dravelon/web/webforms.h"
#include "dravelon/web/webpost.h"

#include <QList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Feedback": what the comment is about, how bad the problem is, where the
// program is used, an e-mail address and the comment, posted to the maker's
// server together with `system`. The form is locked while it is sent; when
// sending fails the user is told why and may send the same input again; when
// it succeeds the user is told so and the form closes with OK. Cancel stays
// available while sending and abandons it.
class CFeedbackDlg final : public CMyDialog {
    Q_OBJECT

public:
    explicit CFeedbackDlg(webforms::SystemFields system, QWidget* parent = nullptr, WebLimits limits = {});

    // What the form holds now, untrimmed.
    webforms::FeedbackFields Fields() const;
    bool Sending() const { return m_post.Running(); }

signals:
    // A send ended, in success or failure (after its message was seen).
    void SendEnded(bool sent);

public slots:
    void done(int result) override;

private:
    void Submit();
    void Answered(const WebAnswer& answer);
    void SetFormEnabled(bool enabled);

    webforms::SystemFields m_system;
    QGroupBox* m_group;
    QComboBox* m_about;
    QComboBox* m_problem;
    QComboBox* m_used;
    QLineEdit* m_email;
    QPlainTextEdit* m_comment;
    QPushButton* m_submit;
    QList<QWidget*> m_labels;
    CWebPost m_post;
};
