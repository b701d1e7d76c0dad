// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/connectiontest.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

#include <utility>

namespace {

std::function<bool()>& Override() {
    static std::function<bool()> test;
    return test;
}

// A network interface other than loopback is up and running.
bool InterfaceUp() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool InternetConnected() {
    if (Override()) {
        return Override()();
    }
    // The desktop's network service knows best where it runs (NetworkManager);
    // without it, or when it cannot tell, an interface that is up will do.
    if (QNetworkInformation::instance() != nullptr ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        switch (QNetworkInformation::instance()->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
            return true;
        case QNetworkInformation::Reachability::Disconnected:
        case QNetworkInformation::Reachability::Local:
            return false;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return InterfaceUp();
}

void SetConnectionTest(std::function<bool()> test) {
    Override() = std::move(test);
}
