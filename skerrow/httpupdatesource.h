// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/updatecheck.h"

// The update document fetched with one HTTP GET through libcurl: the system's
// proxy settings (the usual environment variables), HTTP and HTTPS only, also
// after redirects, and limits on every side so that no server can hold the
// wizard for long.
class HttpUpdateSource : public UpdateSource {
public:
    struct Limits {
        long connectMs = 15000; // to reach the server
        long totalMs = 30000;   // for the whole answer
        long redirects = 5;     // redirects followed
    };

    HttpUpdateSource();
    explicit HttpUpdateSource(Limits limits);

    // A 2xx answer gives its first kUpdateDocumentLimit bytes without the white
    // space at their end; anything else an error text: the library's for
    // connection, name, time and redirect failures, the server's status text
    // for other statuses.
    UpdateFetch Fetch(std::string_view infoUrl) override;

private:
    Limits m_limits;
};
