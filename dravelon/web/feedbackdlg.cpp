// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/feedbackdlg.h"

#include "core/frontend/uitext.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/messageboxui.h"
#include "dravelon/web/siteaddress.h"
#include "dravelon/web/webmessages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A numbered combo box filled with `items`, starting on the first choice; Fields sends the
// selected text, not its index.
QComboBox* List(QWidget* parent, int number, const QStringList& items) {
    auto* list = Numbered(new QComboBox(parent), number);
    list->addItems(items);
    list->setCurrentIndex(0);
    return list;
}

} // namespace

// m_system is sent unchanged with every submission from this dialog; m_post carries `limits` for
// each send.
CFeedbackDlg::CFeedbackDlg(webforms::SystemFields system, QWidget* parent, WebLimits limits)
    : CMyDialog(parent), m_system(std::move(system)), m_post(this, limits) {
    setObjectName(ControlName(147));
    setWindowTitle(QStringLiteral("Feedback"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_group = new QGroupBox(this);
    m_about = List(m_group, 1079,
                   {QStringLiteral("The program in general"), QStringLiteral("An interface design issue"),
                    QStringLiteral("A feature suggestion"), QStringLiteral("A bug")});
    m_problem = List(m_group, 1082,
                     {QStringLiteral("Not a problem"), QStringLiteral("Noticeable"),
                      QStringLiteral("Annoying"), QStringLiteral("Intolerable")});
    m_used =
        List(m_group, 1086,
             {QStringLiteral("At home"), QStringLiteral("At work"), QStringLiteral("Both at home and work")});
    m_email = Numbered(new QLineEdit(m_group), 1070);
    m_comment = Numbered(new QPlainTextEdit(m_group), 1075);
    m_comment->setTabChangesFocus(true);
    // Eight lines of the current font as the least height, so the comment box stays usable when
    // the dialog is made small.
    m_comment->setMinimumHeight(m_comment->fontMetrics().lineSpacing() * 8);

    auto* form = new QFormLayout(m_group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Each label text is paired with its field; the "&" marks the label's mnemonic, which setBuddy
    // passes on to the field.
    const std::pair<QString, QWidget*> rows[] = {
        {QStringLiteral("This comment is &about:"), m_about},
        {QStringLiteral("&How bad is the problem?"), m_problem},
        {QStringLiteral("This software is being &used:"), m_used},
        {QStringLiteral("Your &email address:"), m_email},
        {QStringLiteral("&Comment:"), m_comment},
    };
    for (const auto& [text, field] : rows) {
        auto* label = new QLabel(text, m_group);
        label->setBuddy(field);
        // Each label is named after its field with "Label" added.
        label->setObjectName(field->objectName() + QStringLiteral("Label"));
        // Kept so that SetFormEnabled can lock and unlock the labels along with their fields.
        m_labels << label;
        if (field == m_comment) {
            // The comment takes the form's whole width, under its label.
            form->addRow(label);
            form->addRow(field);
        } else {
            form->addRow(label, field);
        }
    }

    m_submit = Numbered(new QPushButton(QStringLiteral("Submit"), this), 257);
    m_submit->setDefault(true);
    auto* cancel = Numbered(new QPushButton(QStringLiteral("Cancel"), this), 2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_submit, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(m_submit, &QPushButton::clicked, this, &CFeedbackDlg::Submit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group, 1);
    layout->addWidget(buttons);
    // The width is the larger of the layout's hint and 72 average characters; with an 8-pixel
    // average character and a 450-pixel hint, the dialog opens 576 pixels wide.
    resize(std::max(sizeHint().width(), fontMetrics().averageCharWidth() * 72), sizeHint().height());
}

webforms::FeedbackFields CFeedbackDlg::Fields() const {
    webforms::FeedbackFields fields;
    fields.about = m_about->currentText().toStdString();
    fields.problem = m_problem->currentText().toStdString();
    fields.used = m_used->currentText().toStdString();
    fields.email = m_email->text().toStdString();
    fields.comment = m_comment->toPlainText().toStdString();
    return fields;
}

// A click while a send is running is ignored. An all-blank comment is refused with a message
// before anything is locked or sent, so the user can go on typing.
void CFeedbackDlg::Submit() {
    if (m_post.Running()) {
        return;
    }
    const webforms::FeedbackFields fields = Fields();
    if (webforms::Trimmed(fields.comment).empty()) {
        WidgetUserInterface(this).ShowMessage(UiTextNumber(kMsgEmptyComment), MessageIcon::None);
        return;
    }
    // The form stays locked until Answered; on success it is not unlocked, because the dialog then
    // closes.
    SetFormEnabled(false);
    m_post.Start(ServerEndpoint(), QByteArray::fromStdString(webforms::FeedbackBody(fields, m_system)),
                 [this](const WebAnswer& answer) { Answered(answer); });
}

// Success shows a confirmation, emits true and closes with accept. Otherwise a Failed outcome
// shows the post's own error, and any other outcome shows the fixed kMsgNoReturnCode text; then
// the form is unlocked with its input kept, so the same text can be sent again.
void CFeedbackDlg::Answered(const WebAnswer& answer) {
    WidgetUserInterface ui(this);
    if (answer.Succeeded()) {
        ui.ShowMessage(UiTextNumber(kMsgFeedbackSent), MessageIcon::Information);
        emit SendEnded(true);
        accept();
        return;
    }
    ui.ShowMessage(answer.outcome == WebAnswer::Outcome::Failed ? answer.error
                                                                : UiTextNumber(kMsgNoReturnCode),
                   MessageIcon::None);
    SetFormEnabled(true);
    emit SendEnded(false);
}

void CFeedbackDlg::SetFormEnabled(bool enabled) {
    // The group box and each of its fields are listed, but the Cancel button is not, so it stays
    // usable while sending.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_group, m_submit, m_about, m_problem, m_used, m_email, m_comment}) {
        widget->setEnabled(enabled);
    }
    for (QWidget* label : m_labels) {
        label->setEnabled(enabled);
    }
}

void CFeedbackDlg::done(int result) {
    // Cancel and every other close pass here, abandoning a send still in progress before the
    // dialog ends.
    m_post.Cancel();
    CMyDialog::done(result);
}
