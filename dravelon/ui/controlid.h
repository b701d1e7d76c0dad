// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

// Every control of a dialog carries its control number as its object name
// ("c1072"), so that tooltips, tests and other dialogs find it.
QString ControlName(int number);
// The control number of an object named that way; 0 for any other name.
int ControlNumber(const QObject& object);
// Names `widget` after its control number and returns it.
template <typename Widget>
Widget* Numbered(Widget* widget, int number) {
    widget->setObjectName(ControlName(number));
    return widget;
}
// The child control of `parent` with that number and type; null when there is none.
template <typename Widget>
Widget* FindControl(const QObject& parent, int number) {
    return parent.findChild<Widget*>(ControlName(number));
}
