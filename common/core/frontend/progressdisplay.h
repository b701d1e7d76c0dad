// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// What a progress display shows at one moment: a progress dialog draws each
// text in its own control, the terminal joins them into one line. Empty figure
// texts mean no figures have been computed yet.
struct ProgressDisplay {
    std::string status;        // "Reading from /dev/sdb", "Preparing...", "Finishing..."
    std::string caption;       // "Progress [45 %]"
    std::uint64_t percent = 0; // the progress bar's position, 0 to 100
    std::string percentText;   // "45 %"
    std::string completed;     // "1.20 GB of 3.00 GB"
    std::string speed;         // "34.5 MB/s"
    std::string time;          // "00:00:35 elapsed / 00:00:52 remaining"

    bool operator==(const ProgressDisplay&) const = default;
};
