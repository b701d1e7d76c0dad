// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ui/controlid.h"

QString ControlName(int number) {
    return QStringLiteral("c%1").arg(number);
}

int ControlNumber(const QObject& object) {
    const QString name = object.objectName();
    if (name.size() < 2 || name[0] != QLatin1Char('c')) {
        return 0;
    }
    bool ok = false;
    const int number = name.mid(1).toInt(&ok);
    // The round trip through QString::number rejects names that parse but read differently, so
    // "c072" and "c+5" give 0, as do "c0" and negative numbers.
    return ok && number > 0 && name.mid(1) == QString::number(number) ? number : 0;
}
