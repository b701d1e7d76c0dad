// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/tooltips.h"

#include "core/errors/stringtable.h"
#include "dravelon/ui/controlid.h"
#include "dravelon/ui/uioptions.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

namespace {

class TooltipDelayStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ToolTip_WakeUpDelay) {
            return static_cast<int>(UiOptions::TooltipDelay());
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

QString WrapParagraph(const QString& paragraph, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    // Empty parts are dropped, so runs of spaces become one space.
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A new line starts only when the current line already has a word, so a word wider than
        // the limit stands alone on its line.
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    // An empty paragraph adds one empty line, so blank lines in the text stay.
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString ControlTooltip(int number) {
    const std::string_view text = CStringTable::Current().Text(number);
    if (text.empty()) {
        // The null string leaves the widget's existing tooltip unchanged in RegisterTooltips.
        return QString();
    }
    const QString plain = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The text is measured in the font tooltips are drawn with.
    return WrapToWidth(plain, QFontMetrics(QToolTip::font()), kTooltipWidth);
}

void RegisterTooltips(QWidget& root) {
    // findChildren searches the whole tree, not only direct children.
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        const int number = ControlNumber(*widget);
        // Zero marks a control without a number.
        if (number == 0) {
            continue;
        }
        const QString tip = ControlTooltip(number);
        if (!tip.isEmpty()) {
            widget->setToolTip(tip);
            widget->setToolTipDuration(kTooltipDuration);
        }
    }
}

QString WrapToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    // Each paragraph is wrapped on its own, so the existing line breaks stay.
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString& paragraph : paragraphs) {
        paragraph = WrapParagraph(paragraph, metrics, width);
    }
    return paragraphs.join(QLatin1Char('\n'));
}

void InstallTooltipDelayStyle() {
    // The check keeps a second call from stacking one proxy on another.
    if (dynamic_cast<TooltipDelayStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    // The proxy takes the current style over and is owned by the application.
    QApplication::setStyle(new TooltipDelayStyle(QApplication::style()->name()));
}
