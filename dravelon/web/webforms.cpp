// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/web/webforms.h"

#include "core/settings/selfexedefaults.h"

#include <algorithm>
#include <cctype>

namespace webforms {

namespace {

// Upper-case digits: a space becomes "%20" and byte 0xC3 becomes "%C3".
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kLatestStart = "<LATEST>";
constexpr std::string_view kLatestEnd = "</LATEST>";
// The answer's lines the markers are looked for on.
constexpr int kAnswerLines = 10;
// Longer texts between the markers are no version.
constexpr std::size_t kLongestVersion = 64;

// The high nibble comes first, then the low one: 0x26 ("&") gives "%26".
void AppendEscaped(std::string& out, unsigned char byte) {
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// Letters, digits and "-._~" pass through FormEncode unchanged; every other byte is escaped.
bool IsUnreserved(unsigned char byte) {
    return std::isalnum(byte) != 0 || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// The six characters that std::isspace accepts in the C locale, tested without depending on the
// locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Each char goes through unsigned char, so bytes above 0x7F never reach toupper as negative
// values.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

} // namespace

std::string_view ProgramVersion() {
    return selfexe_defaults::kProductVersion;
}

std::string UpdateCheckBody() {
    // The values are constants and are not encoded; the fields come in a fixed order.
    std::string body = "Action=CheckForUpdates&Protocol=";
    body += kProtocol;
    body += "&Application=";
    body += kApplication;
    body += "&Version=";
    body += ProgramVersion();
    return body;
}

std::string SupportAddress(std::string_view site) {
    std::string address(site);
    address += kServerPath;
    address += "?Action=OnlineSupport&Protocol=";
    address += kProtocol;
    address += "&Application=";
    address += kApplication;
    address += "&Version=";
    address += ProgramVersion();
    return address;
}

// A space becomes "%20", not "+", and "a&b=c" becomes "a%26b%3Dc".
std::string FormEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            out += c;
        } else {
            AppendEscaped(out, byte);
        }
    }
    return out;
}

std::string SystemValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // This range catches control bytes, DEL and UTF-8 bytes, while space and "/" stay raw, so
        // "Debian GNU/Linux 12" is sent as it is.
        if (byte < 0x20 || byte > 0x7E || c == '%' || c == '&' || c == '+' || c == '=' || c == '#') {
            AppendEscaped(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

// Splits the comment at each "\r" or "\n", FormEncodes each piece and joins the pieces with "%0D"
// followed by a raw line feed.
std::string CommentEncode(std::string_view comment) {
    std::string out;
    std::size_t start = 0;
    // The "<=" lets an empty comment, or one ending in a break, run once more with an empty piece,
    // which encodes to nothing.
    while (start <= comment.size()) {
        const std::size_t end = comment.find_first_of("\r\n", start);
        // With no break left, npos as the length takes the rest of the text.
        out += FormEncode(comment.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        out += "%0D\n";
        // "\r\n" is one line break.
        start = end + 1;
        // "a\r\nb" gives "a%0D\nb", while "a\r\rb" gives two breaks, "a%0D\n%0D\nb".
        if (comment[end] == '\r' && start < comment.size() && comment[start] == '\n') {
            ++start;
        }
    }
    return out;
}

// Cuts from the front first, then from the back, never past begin, so an all-blank text gives an
// empty string.
std::string Trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

// Values the system supplies go through SystemValue and the user's through FormEncode; the comment
// goes through CommentEncode, so its line breaks arrive as "%0D" and a line feed.
std::string FeedbackBody(const FeedbackFields& fields, const SystemFields& system) {
    std::string body = "Action=Feedback";
    body += "&Protocol=";
    body += kProtocol;
    body += "&app_name=";
    body += kApplication;
    body += "&app_version=";
    body += ProgramVersion();
    body += "&ostype=" + SystemValue(system.osType);
    body += "&version=" + SystemValue(system.version);
    body += "&build=" + SystemValue(system.build);
    body += "&langid=" + SystemValue(system.language);
    body += "&additional=" + SystemValue(system.additional);
    body += "&about=" + FormEncode(fields.about);
    body += "&problem=" + FormEncode(fields.problem);
    body += "&used=" + FormEncode(fields.used);
    body += "&email=" + FormEncode(Trimmed(fields.email));
    body += "&comment=" + CommentEncode(Trimmed(fields.comment));
    return body;
}

std::optional<std::string> LatestVersion(std::string_view answer) {
    // The first lines of the answer, each after a line feed; a marker split
    // over two lines is therefore not found.
    std::string text;
    std::size_t start = 0;
    // Stops after kAnswerLines lines or at the answer's end; an answer that ends in "\n" adds no
    // extra empty line.
    for (int line = 0; line < kAnswerLines && start < answer.size(); ++line) {
        std::size_t end = answer.find('\n', start);
        if (end == std::string_view::npos) {
            end = answer.size();
        }
        std::string_view piece = answer.substr(start, end - start);
        if (!piece.empty() && piece.back() == '\r') {
            piece.remove_suffix(1);
        }
        text += '\n';
        text += piece;
        start = end + 1;
    }
    // Upper-casing all of the text lets "<latest>1.2b</latest>" match and yield "1.2B".
    text = Upper(text);
    const std::size_t open = text.find(kLatestStart);
    // Both searches start at the beginning, so an end marker that comes before the start marker is
    // caught by the next test.
    const std::size_t close = text.find(kLatestEnd);
    if (open == std::string::npos || close == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t from = open + kLatestStart.size();
    // For "</LATEST>x<LATEST>", close lies before from, so there is no version.
    if (close < from) {
        return std::nullopt;
    }
    // Trimmed only after the markers are matched: "<LATEST> 2.0 </LATEST>" gives "2.0".
    std::string version = Trimmed(std::string_view(text).substr(from, close - from));
    if (version.empty() || version.size() > kLongestVersion) {
        return std::nullopt;
    }
    return version;
}

// Compared without regard to case, because LatestVersion upper-cases its result.
bool DiffersFromProgram(std::string_view version) {
    return Upper(version) != Upper(ProgramVersion());
}

// Both times are taken modulo 2^32: with last 1000 and now 605800 the elapsed time is 604800, so a
// check is due; a last check 10 seconds in the future gives 4294967286, also due.
bool UpdateCheckDue(std::uint32_t lastCheck, std::uint64_t now) {
    const auto elapsed = static_cast<std::uint32_t>(static_cast<std::uint32_t>(now) - lastCheck);
    return elapsed >= kUpdateCheckInterval;
}

} // namespace webforms
