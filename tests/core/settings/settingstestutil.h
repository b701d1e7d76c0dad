// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/selfexesettings.h"

#include <string>
#include <vector>

// A record in which every member differs from its default and from every other
// member, so that a value read into the wrong member shows.
inline CSelfExeSettings DistinctSettings() {
    CSelfExeSettings s;
    int n = 100;
    // Each numeric member gets its own value from 100 upwards, in the order listed, so none equals
    // a default or any other member.
    for (std::int32_t* v : {&s.ALPHABLENDING,
                            &s.LOGICALDRIVES,
                            &s.PHYSICALDRIVES,
                            &s.WINDOWS_CUSTOMPICTURE,
                            &s.WELCOMEWINDOW_DISPLAYWINDOW,
                            &s.LICENSEWINDOW_DISPLAYWINDOW,
                            &s.UPDATEWINDOW_DISPLAYWINDOW,
                            &s.FORCECONNECTION,
                            &s.ABOUTBOX_CUSTOMPICTURE,
                            &s.WINVERFAILEXECUTE,
                            &s.EXECUTIONLEVEL,
                            &s.CONFIRMOVERWRITE,
                            &s.INFORMSUCCESS,
                            &s.WARNDRIVETYPE,
                            &s.WARNSECTORS,
                            &s.PROTECTCDRIVE,
                            &s.PLAYSOUND,
                            &s.SESSIONRESTART,
                            &s.FLOPPYSCANMEDIA,
                            &s.FLOPPYVERIFYWRITE,
                            &s.FLOPPYFORMATDISK,
                            &s.FLOPPYRECREATEBAD}) {
        *v = n++;
    }
    s.SESSIONRESTART = 9;     // outside 0-7: kept as it is
    s.WINVERFAILEXECUTE = -1; // every bit: written as 4294967295
    // Texts are numbered separately from 0, and the word "text" keeps them apart from the numeric
    // values.
    n = 0;
    // Each text holds the characters XML escapes, a CR LF pair and a trailing space. This
    // exercises the writer's escaping and the reader's handling of line endings and spaces for
    // every text member.
    for (std::string* t : {&s.LOGICALDRIVESTAGS,
                           &s.PHYSICALDRIVESTAGS,
                           &s.WINDOWS_PICTUREPATH,
                           &s.WINDOWHEADING,
                           &s.WELCOMEWINDOW_WINDOWTEXT,
                           &s.LICENSEWINDOW_WINDOWHEADING1,
                           &s.LICENSEWINDOW_WINDOWHEADING2,
                           &s.LICENSEWINDOW_WINDOWTEXT,
                           &s.UPDATEWINDOW_WINDOWHEADING1,
                           &s.UPDATEWINDOW_WINDOWHEADING2,
                           &s.UPDATEWINDOW_WINDOWTEXT,
                           &s.INFOURL,
                           &s.VERSION,
                           &s.MAINWINDOW_WINDOWHEADING1,
                           &s.MAINWINDOW_WINDOWHEADING2,
                           &s.MAINWINDOW_WINDOWTEXT,
                           &s.PRODUCTNAME,
                           &s.PRODUCTVERSION,
                           &s.RELEASEDATE,
                           &s.WEBSITETEXT,
                           &s.WEBSITEURL,
                           &s.WINDOWTITLE,
                           &s.ABOUTBOX_WINDOWTEXT,
                           &s.ABOUTBOX_PICTUREPATH}) {
        *t = "text " + std::to_string(n++) + " <&>\r\nsecond line ";
    }
    return s;
}

// The names of the start and empty-element tags in document order.
inline std::vector<std::string> ElementNames(const std::string& text) {
    // Closing tags, the XML declaration and anything else whose name does not start right after
    // '<' are skipped.
    std::vector<std::string> names;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        std::size_t end = at + 1;
        // A name consists of uppercase letters and digits, which covers names such as
        // WINDOWHEADING1.
        while (end < text.size() &&
               ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= '0' && text[end] <= '9'))) {
            ++end;
        }
        // The name must end in a space, '/' or '>', so both "<SELFEXESET version" and
        // "<PICTUREPATH/>" count. Escaped text such as "&lt;" contains no '<' and cannot add a
        // name.
        if (end > at + 1 && end < text.size() && (text[end] == ' ' || text[end] == '/' || text[end] == '>')) {
            names.push_back(text.substr(at + 1, end - at - 1));
        }
    }
    return names;
}

// Only the first occurrence is replaced, and nothing happens when from is absent, so callers that
// need a change check afterwards that the text differs.
inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
}
