// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootwizard/bootwizardpage.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBandHeight = 55;  // the least height of the white band
constexpr int kStepLeft = 10;    // where the step text starts
constexpr int kSubLeft = 20;     // where the sub-heading starts
constexpr int kTextTop = 10;     // the step text's top
constexpr int kRightMargin = 17; // both texts end this far before the right edge
constexpr int kLineGap = 4;      // between the step and the sub-heading

} // namespace

CBootWizardPage::CBootWizardPage(BootDiskWizard& wizard, UserInterface& ui, QString step, QString subHeading,
                                 QWidget* parent)
    : CMyDialog(parent), m_wizard(wizard), m_ui(ui), m_step(std::move(step)),
      m_subHeading(std::move(subHeading)) {
    // A page lives inside the frame, not in a window of its own; its
    // controls take part in the frame's keyboard navigation.
    setWindowFlags(Qt::Widget);
    SetControlParent(true);
    m_body = new QVBoxLayout(this);
    PlaceBody();
}

QFont CBootWizardPage::BoldFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

int CBootWizardPage::HeadingHeight() const {
    const int stepHeight = QFontMetrics(BoldFont()).height();
    const int subHeight = fontMetrics().height();
    return std::max(kBandHeight, kTextTop + stepHeight + kLineGap + subHeight + kTextTop);
}

void CBootWizardPage::PlaceBody() {
    // The controls start under the band and its etched line.
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    m_body->setContentsMargins(side * 2, HeadingHeight() + 2 + side, side * 2, side);
}

void CBootWizardPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        PlaceBody();
    }
    CMyDialog::changeEvent(event);
}

void CBootWizardPage::paintEvent(QPaintEvent* event) {
    CMyDialog::paintEvent(event);
    QPainter painter(this);
    const int band = HeadingHeight();
    painter.fillRect(QRect(0, 0, width(), band), Qt::white);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, band, width(), band);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, band + 1, width(), band + 1);

    // Both texts on one line each, cut off before the right edge; "&" is
    // shown as it is.
    painter.setPen(palette().color(QPalette::WindowText));
    const QFont bold = BoldFont();
    const int stepHeight = QFontMetrics(bold).height();
    painter.setFont(bold);
    painter.drawText(QRect(kStepLeft, kTextTop, std::max(0, width() - kRightMargin - kStepLeft), stepHeight),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_step);
    painter.setFont(font());
    const int subTop = kTextTop + stepHeight + kLineGap;
    painter.drawText(
        QRect(kSubLeft, subTop, std::max(0, width() - kRightMargin - kSubLeft), fontMetrics().height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_subHeading);
}

void CBootWizardPage::Post(WizardCode code) {
    QMetaObject::invokeMethod(
        this, [this, code] { Command(code); }, Qt::QueuedConnection);
}

void CBootWizardPage::Answer(WizardCode code) {
    // Posted as well: the frame handles it after this page's handler returned.
    QMetaObject::invokeMethod(
        this, [this, code] { emit Answered(static_cast<int>(code)); }, Qt::QueuedConnection);
}

void CBootWizardPage::Command(WizardCode code) {
    if (code == WizardCode::Back) {
        Answer(WizardCode::Back);
    }
}
