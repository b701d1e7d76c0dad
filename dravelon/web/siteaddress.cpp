// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/siteaddress.h"

#include "dravelon/web/webforms.h"

#include <QByteArray>

#include <cstdio>

namespace {

// Environment variable whose value, when it is a valid address, replaces the built-in site
// address.
constexpr const char* kOverrideVariable = "DRAVELON_SITE_URL";

// Accepts only an http or https URL with a host and no query or fragment, because ServerEndpoint
// appends the server path directly to it.
bool IsWebAddress(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

QString WithoutTrailingSlash(QString address) {
    while (address.endsWith(QLatin1Char('/'))) {
        address.chop(1);
    }
    return address;
}

} // namespace

QString BuiltInSiteAddress() {
    return WithoutTrailingSlash(QString::fromUtf8(DRAVELON_DEFAULT_SITE_URL));
}

QString SiteAddress() {
    // An unset or empty variable means the built-in address.
    const QByteArray given = qgetenv(kOverrideVariable);
    if (given.isEmpty()) {
        return BuiltInSiteAddress();
    }
    const QString address = WithoutTrailingSlash(QString::fromUtf8(given));
    // Checked in strict mode after the slashes are cut; an address that fails this check falls
    // back to the built-in one.
    if (!IsWebAddress(QUrl(address, QUrl::StrictMode))) {
        // Said once per use on standard error: the built-in site is reached instead.
        std::fprintf(stderr, "%s is no http or https address (%s); using %s\n", kOverrideVariable,
                     given.constData(), BuiltInSiteAddress().toUtf8().constData());
        return BuiltInSiteAddress();
    }
    return address;
}

QUrl ServerEndpoint() {
    return QUrl(SiteAddress() + QString::fromUtf8(webforms::kServerPath.data(),
                                                  static_cast<qsizetype>(webforms::kServerPath.size())));
}

std::string ServerName(const QUrl& url) {
    QString name = url.host();
    if (url.port() != -1) {
        name += QLatin1Char(':') + QString::number(url.port());
    }
    return name.toStdString();
}
