// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/systemfields.h"

#include <QLocale>
#include <QStringList>
#include <QSysInfo>

webforms::SystemFields RunningSystemFields() {
    webforms::SystemFields fields;
    const QString kernel = QSysInfo::kernelType();
    // Only Qt's "linux" is renamed, to "Linux"; any other kernel type is passed on as Qt names it.
    fields.osType = kernel == QLatin1String("linux") ? std::string("Linux") : kernel.toStdString();
    // "6.1.0-18-amd64": 6.1 and 0.
    const QString release = QSysInfo::kernelVersion().section(QLatin1Char('-'), 0, 0);
    const QStringList numbers = release.split(QLatin1Char('.'));
    fields.version =
        (numbers.value(0, QStringLiteral("0")) + QLatin1Char('.') + numbers.value(1, QStringLiteral("0")))
            .toStdString();
    fields.build = numbers.value(2, QStringLiteral("0")).toStdString();
    // The locale's name, for example "en_US".
    fields.language = QLocale::system().name().toStdString();
    fields.additional = QSysInfo::prettyProductName().toStdString();
    return fields;
}
