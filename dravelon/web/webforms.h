// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the program sends to its maker's web server and reads from its
// answers. Every request goes to one server program; the bodies are form
// encoded. Nothing here touches the network.
namespace webforms {

inline constexpr std::string_view kServerPath = "/cgi-bin/pwxp.cgi";
inline constexpr std::string_view kProtocol = "1.0";
inline constexpr std::string_view kApplication = "Dravelon";
inline constexpr std::string_view kContentType = "application/x-www-form-urlencoded";

// The version the program tells the server and compares the server's latest
// version with.
std::string_view ProgramVersion();

// The body of the update check (the silent weekly one and the version history
// window's).
std::string UpdateCheckBody();

// The address of the support page under `site` (a site address without a
// trailing slash).
std::string SupportAddress(std::string_view site);

// A form value percent-encoded: every byte but letters, digits and "-._~"
// becomes "%" and two upper-case hexadecimal digits, so that a "&", "=", "+"
// or "%" the user typed reaches the server as typed.
std::string FormEncode(std::string_view value);

// A value the system supplies, sent nearly as it is: blanks stay blanks, and
// only what would break the form apart or is no printable ASCII ("%", "&",
// "+", "=", "#", control characters, bytes above 0x7E) is percent-encoded.
std::string SystemValue(std::string_view value);

// The comment field as the server expects it: each line break is a carriage
// return and a line feed, whose carriage return is percent-encoded while the
// line feed stays raw; the text between is FormEncode'd. Line breaks may come
// as "\n", "\r\n" or "\r".
std::string CommentEncode(std::string_view comment);

// The choices and texts of the feedback form, as the user left them.
struct FeedbackFields {
    std::string about;
    std::string problem;
    std::string used;
    std::string email;
    std::string comment;
};

// The facts about the running system the feedback carries.
struct SystemFields {
    std::string osType;     // the kernel's name ("Linux")
    std::string version;    // the kernel's major and minor version ("6.1")
    std::string build;      // the kernel's patch level ("0" of "6.1.0-18-amd64")
    std::string language;   // the user's locale ("en_US")
    std::string additional; // the distribution's name ("Debian GNU/Linux 12 (bookworm)")
};

// White space cut from both ends.
std::string Trimmed(std::string_view text);

// The feedback body. The e-mail and the comment are trimmed here.
std::string FeedbackBody(const FeedbackFields& fields, const SystemFields& system);

// The latest version named by an update-check answer: within the answer's
// first ten lines, the text between the first "<LATEST>" and the first
// "</LATEST>", markers matched in any case, the version upper-cased and
// without white space around it. None when a marker is missing (or split over
// two lines), when the end marker comes first, or when the text between is
// empty or longer than a version could be.
std::optional<std::string> LatestVersion(std::string_view answer);

// Whether a latest version found in an answer is worth telling the user: any
// version other than the program's own, older ones too.
bool DiffersFromProgram(std::string_view version);

// The weekly rule: a check is due when at least a week has passed since
// `lastCheck`, counted in 32-bit seconds as stored, so that a time in the
// future (a clock set back) makes a check due as well.
inline constexpr std::uint32_t kUpdateCheckInterval = 604800;
bool UpdateCheckDue(std::uint32_t lastCheck, std::uint64_t now);

} // namespace webforms
