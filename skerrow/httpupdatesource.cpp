// SPDX-License-Identifier: GPL-3.0-or-later
#include "skerrow/httpupdatesource.h"

#include "core/errors/stringtable.h"
#include "core/frontend/uitext.h"
#include "core/wizard/stubmessages.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// What the callbacks gather during one transfer.
struct Transfer {
    std::string body;
    bool full = false;      // the limit was reached: the rest is not wanted
    std::string statusText; // of the last status line (after redirects, the final answer's)
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = kUpdateDocumentLimit - transfer->body.size();
    if (bytes >= room) {
        transfer->body.append(data, room);
        transfer->full = true;
        // Fewer bytes taken than given ends the transfer.
        return bytes == room ? bytes : 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // "HTTP/1.1 404 Not Found": the text after the code.
        std::string text;
        const std::size_t code = line.find(' ');
        if (code != std::string_view::npos) {
            const std::size_t reason = line.find(' ', code + 1);
            if (reason != std::string_view::npos) {
                text = line.substr(reason + 1);
            }
        }
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        transfer->statusText = text;
    }
    return size * count;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

HttpUpdateSource::HttpUpdateSource() : HttpUpdateSource(Limits{}) {}

HttpUpdateSource::HttpUpdateSource(Limits limits) : m_limits(limits) {
    // Once per process, before any transfer; later calls only count up.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

UpdateFetch HttpUpdateSource::Fetch(std::string_view infoUrl) {
    UpdateFetch fetch;
    const std::optional<std::string> url = UpdateRequestUrl(infoUrl);
    if (!url) {
        fetch.error = UiTextNumber(kMsgUpdateUrlRefused, std::string(infoUrl));
        return fetch;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        fetch.error = curl_easy_strerror(CURLE_FAILED_INIT);
        return fetch;
    }
    Transfer transfer;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url->c_str());
    const std::string agent(CStringTable::Current().ProgramName());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // A library too old to be told which protocols a redirect may lead to
    // follows no redirect: the address itself is already a web address.
    const bool webOnly = curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                         curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, webOnly ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, m_limits.redirects);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, m_limits.connectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, m_limits.totalMs);
    // Time-outs without signals: the transfer runs on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);

    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
        status = 0;
    }
    // A document cut at the limit is the answer, not a failure.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && transfer.full)) {
        fetch.error = errorText[0] != '\0' ? std::string(errorText) : std::string(curl_easy_strerror(result));
        return fetch;
    }
    if (status == 0) {
        fetch.error = UiTextNumber(kMsgStatusQueryFailed);
        return fetch;
    }
    if (status < 200 || status > 299) {
        fetch.error =
            transfer.statusText.empty() ? UiTextNumber(kMsgHttpStatus, status) : transfer.statusText;
        return fetch;
    }
    while (!transfer.body.empty() && IsSpace(transfer.body.back())) {
        transfer.body.pop_back();
    }
    fetch.ok = true;
    fetch.document = std::move(transfer.body);
    return fetch;
}
