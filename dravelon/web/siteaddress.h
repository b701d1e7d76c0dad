// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include <string>

// The maker's web site, which the update checks, the version history, the
// support page and the feedback all reach. The build fixes its address; the
// environment variable DRAVELON_SITE_URL, when it holds an http or https
// address, takes its place (tests point it at a server of their own).

// The site's address without a trailing slash ("http://www.example.org").
QString SiteAddress();

// The server program every request goes to: the site address followed by
// its path.
QUrl ServerEndpoint();

// The site address as the build fixed it.
QString BuiltInSiteAddress();

// A server as messages name it: its host, and its port when one is given.
std::string ServerName(const QUrl& url);
