// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The two documents a wizard settings record is stored as, element by element.
// Each function walks a document's groups and members in their order and
// hands every member to the visitor (SettingsXmlWriter or SettingsXmlReader),
// so that writing and reading cannot disagree.

namespace selfexe_vocabulary {

// The settings file holds every member, in this order.
template <class Visitor, class Settings>
void VisitSettingsFile(Visitor& v, Settings& s) {
    // For the writer Group always returns true. For the reader it returns false when the group is
    // missing, and the whole group is skipped with its members unchanged. EndGroup is called only
    // inside the if, so LeaveGroup follows only a group that was entered.
    if (v.Group("WINDOWS")) {
        // Members are read in order after the one found last. This order must therefore match the
        // file: an element that stands earlier in the file than here is not found.
        v.Value("ALPHABLENDING", s.ALPHABLENDING);
        v.Value("LOGICALDRIVES", s.LOGICALDRIVES);
        v.Value("PHYSICALDRIVES", s.PHYSICALDRIVES);
        v.Value("LOGICALDRIVESTAGS", s.LOGICALDRIVESTAGS);
        v.Value("PHYSICALDRIVESTAGS", s.PHYSICALDRIVESTAGS);
        // CUSTOMPICTURE and PICTUREPATH also occur in ABOUTBOX. The open group tells them apart,
        // and the record keeps them in separately prefixed members.
        v.Value("CUSTOMPICTURE", s.WINDOWS_CUSTOMPICTURE);
        v.Value("PICTUREPATH", s.WINDOWS_PICTUREPATH);
        v.EndGroup("WINDOWS");
    }
    if (v.Group("WELCOMEWINDOW")) {
        v.Value("DISPLAYWINDOW", s.WELCOMEWINDOW_DISPLAYWINDOW);
        v.Value("WINDOWHEADING", s.WINDOWHEADING);
        v.Value("WINDOWTEXT", s.WELCOMEWINDOW_WINDOWTEXT);
        v.EndGroup("WELCOMEWINDOW");
    }
    if (v.Group("LICENSEWINDOW")) {
        v.Value("DISPLAYWINDOW", s.LICENSEWINDOW_DISPLAYWINDOW);
        v.Value("WINDOWHEADING1", s.LICENSEWINDOW_WINDOWHEADING1);
        v.Value("WINDOWHEADING2", s.LICENSEWINDOW_WINDOWHEADING2);
        v.Value("WINDOWTEXT", s.LICENSEWINDOW_WINDOWTEXT);
        v.EndGroup("LICENSEWINDOW");
    }
    if (v.Group("UPDATEWINDOW")) {
        v.Value("DISPLAYWINDOW", s.UPDATEWINDOW_DISPLAYWINDOW);
        v.Value("WINDOWHEADING1", s.UPDATEWINDOW_WINDOWHEADING1);
        v.Value("WINDOWHEADING2", s.UPDATEWINDOW_WINDOWHEADING2);
        v.Value("WINDOWTEXT", s.UPDATEWINDOW_WINDOWTEXT);
        // In both documents FORCECONNECTION comes after the three page texts, unlike the order of
        // the members in the class.
        v.Value("FORCECONNECTION", s.FORCECONNECTION);
        v.Value("INFOURL", s.INFOURL);
        v.Value("VERSION", s.VERSION);
        v.EndGroup("UPDATEWINDOW");
    }
    if (v.Group("MAINWINDOW")) {
        v.Value("WINDOWHEADING1", s.MAINWINDOW_WINDOWHEADING1);
        v.Value("WINDOWHEADING2", s.MAINWINDOW_WINDOWHEADING2);
        v.Value("WINDOWTEXT", s.MAINWINDOW_WINDOWTEXT);
        v.EndGroup("MAINWINDOW");
    }
    if (v.Group("ABOUTBOX")) {
        // Here ABOUTBOX starts with PRODUCTNAME, while VisitEmbedded starts with WINDOWTITLE; each
        // function alone fixes the order of its own document.
        v.Value("PRODUCTNAME", s.PRODUCTNAME);
        v.Value("PRODUCTVERSION", s.PRODUCTVERSION);
        v.Value("RELEASEDATE", s.RELEASEDATE);
        v.Value("WEBSITETEXT", s.WEBSITETEXT);
        v.Value("WEBSITEURL", s.WEBSITEURL);
        v.Value("WINDOWTITLE", s.WINDOWTITLE);
        v.Value("WINDOWTEXT", s.ABOUTBOX_WINDOWTEXT);
        v.Value("CUSTOMPICTURE", s.ABOUTBOX_CUSTOMPICTURE);
        v.Value("PICTUREPATH", s.ABOUTBOX_PICTUREPATH);
        v.EndGroup("ABOUTBOX");
    }
    if (v.Group("OPTIONS")) {
        v.Value("WINVERFAILEXECUTE", s.WINVERFAILEXECUTE);
        // EXECUTIONLEVEL is stored only in the settings file; VisitEmbedded leaves it out.
        v.Value("EXECUTIONLEVEL", s.EXECUTIONLEVEL);
        v.Value("CONFIRMOVERWRITE", s.CONFIRMOVERWRITE);
        v.Value("INFORMSUCCESS", s.INFORMSUCCESS);
        v.Value("WARNDRIVETYPE", s.WARNDRIVETYPE);
        v.Value("WARNSECTORS", s.WARNSECTORS);
        v.Value("PROTECTCDRIVE", s.PROTECTCDRIVE);
        v.Value("PLAYSOUND", s.PLAYSOUND);
        v.Value("SESSIONRESTART", s.SESSIONRESTART);
        v.Value("FLOPPYSCANMEDIA", s.FLOPPYSCANMEDIA);
        v.Value("FLOPPYVERIFYWRITE", s.FLOPPYVERIFYWRITE);
        v.Value("FLOPPYFORMATDISK", s.FLOPPYFORMATDISK);
        v.Value("FLOPPYRECREATEBAD", s.FLOPPYRECREATEBAD);
        v.EndGroup("OPTIONS");
    }
}

// Where one custom picture's bytes lie in a self-extracting image file.
struct EmbeddedPicture {
    // Kept outside the settings record because the offsets belong to one self-extracting image
    // file; the caller passes one of these per picture.
    std::string type;
    // start and end are 64-bit, so they go through the uint64 Value overloads and not the 32-bit
    // ones.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Writes or reads the three picture elements inside whichever group the caller has open, directly
// after that group's CUSTOMPICTURE.
template <class Visitor, class Picture>
void VisitPicture(Visitor& v, Picture& picture) {
    v.Value("PICTURETYPE", picture.type);
    v.Value("PICTURESTART", picture.start);
    v.Value("PICTUREEND", picture.end);
}

// The embedded section leaves out what the stub does not need: the texts of
// pages that are switched off, the tags of drive kinds it does not list, the
// picture paths and the execution level. A condition is checked on the values
// already written or read, so writer and reader agree on every element.
template <class Visitor, class Settings, class Picture>
void VisitEmbedded(Visitor& v, Settings& s, Picture& windows, Picture& about) {
    if (v.Group("WINDOWS")) {
        v.Value("ALPHABLENDING", s.ALPHABLENDING);
        v.Value("LOGICALDRIVES", s.LOGICALDRIVES);
        v.Value("PHYSICALDRIVES", s.PHYSICALDRIVES);
        // When reading, s.LOGICALDRIVES is the value just read, so the tags are looked for exactly
        // when the writer wrote them. For example, LOGICALDRIVES 0 is written and the tags are
        // skipped; 0 is read back and the tags are not looked for. If LOGICALDRIVES itself is
        // missing, the value the record already held decides.
        if (s.LOGICALDRIVES != 0) {
            v.Value("LOGICALDRIVESTAGS", s.LOGICALDRIVESTAGS);
        }
        if (s.PHYSICALDRIVES != 0) {
            v.Value("PHYSICALDRIVESTAGS", s.PHYSICALDRIVESTAGS);
        }
        v.Value("CUSTOMPICTURE", s.WINDOWS_CUSTOMPICTURE);
        // Picture elements exist only for a custom picture; with the flag at 0 the picture object
        // is neither written nor changed by reading.
        if (s.WINDOWS_CUSTOMPICTURE != 0) {
            VisitPicture(v, windows);
        }
        v.EndGroup("WINDOWS");
    }
    if (v.Group("WELCOMEWINDOW")) {
        v.Value("DISPLAYWINDOW", s.WELCOMEWINDOW_DISPLAYWINDOW);
        // When the page is switched off its texts are not stored, and reading leaves the record's
        // texts as they were.
        if (s.WELCOMEWINDOW_DISPLAYWINDOW != 0) {
            v.Value("WINDOWHEADING", s.WINDOWHEADING);
            v.Value("WINDOWTEXT", s.WELCOMEWINDOW_WINDOWTEXT);
        }
        v.EndGroup("WELCOMEWINDOW");
    }
    if (v.Group("LICENSEWINDOW")) {
        v.Value("DISPLAYWINDOW", s.LICENSEWINDOW_DISPLAYWINDOW);
        if (s.LICENSEWINDOW_DISPLAYWINDOW != 0) {
            v.Value("WINDOWHEADING1", s.LICENSEWINDOW_WINDOWHEADING1);
            v.Value("WINDOWHEADING2", s.LICENSEWINDOW_WINDOWHEADING2);
            v.Value("WINDOWTEXT", s.LICENSEWINDOW_WINDOWTEXT);
        }
        v.EndGroup("LICENSEWINDOW");
    }
    if (v.Group("UPDATEWINDOW")) {
        v.Value("DISPLAYWINDOW", s.UPDATEWINDOW_DISPLAYWINDOW);
        // FORCECONNECTION, INFOURL and VERSION belong to the update page and are dropped together
        // with its texts.
        if (s.UPDATEWINDOW_DISPLAYWINDOW != 0) {
            v.Value("WINDOWHEADING1", s.UPDATEWINDOW_WINDOWHEADING1);
            v.Value("WINDOWHEADING2", s.UPDATEWINDOW_WINDOWHEADING2);
            v.Value("WINDOWTEXT", s.UPDATEWINDOW_WINDOWTEXT);
            v.Value("FORCECONNECTION", s.FORCECONNECTION);
            v.Value("INFOURL", s.INFOURL);
            v.Value("VERSION", s.VERSION);
        }
        v.EndGroup("UPDATEWINDOW");
    }
    // The main page has no switch, so its texts are always stored.
    if (v.Group("MAINWINDOW")) {
        v.Value("WINDOWHEADING1", s.MAINWINDOW_WINDOWHEADING1);
        v.Value("WINDOWHEADING2", s.MAINWINDOW_WINDOWHEADING2);
        v.Value("WINDOWTEXT", s.MAINWINDOW_WINDOWTEXT);
        v.EndGroup("MAINWINDOW");
    }
    if (v.Group("ABOUTBOX")) {
        v.Value("WINDOWTITLE", s.WINDOWTITLE);
        v.Value("WINDOWTEXT", s.ABOUTBOX_WINDOWTEXT);
        v.Value("PRODUCTNAME", s.PRODUCTNAME);
        v.Value("PRODUCTVERSION", s.PRODUCTVERSION);
        v.Value("RELEASEDATE", s.RELEASEDATE);
        v.Value("WEBSITETEXT", s.WEBSITETEXT);
        v.Value("WEBSITEURL", s.WEBSITEURL);
        // The about picture's path is not stored here; only its flag and, when the flag is on,
        // where its bytes lie in the file.
        v.Value("CUSTOMPICTURE", s.ABOUTBOX_CUSTOMPICTURE);
        if (s.ABOUTBOX_CUSTOMPICTURE != 0) {
            VisitPicture(v, about);
        }
        v.EndGroup("ABOUTBOX");
    }
    if (v.Group("OPTIONS")) {
        // Every option except EXECUTIONLEVEL is stored, in the same order as in the settings file.
        v.Value("WINVERFAILEXECUTE", s.WINVERFAILEXECUTE);
        v.Value("CONFIRMOVERWRITE", s.CONFIRMOVERWRITE);
        v.Value("INFORMSUCCESS", s.INFORMSUCCESS);
        v.Value("WARNDRIVETYPE", s.WARNDRIVETYPE);
        v.Value("WARNSECTORS", s.WARNSECTORS);
        v.Value("PROTECTCDRIVE", s.PROTECTCDRIVE);
        v.Value("PLAYSOUND", s.PLAYSOUND);
        v.Value("SESSIONRESTART", s.SESSIONRESTART);
        v.Value("FLOPPYSCANMEDIA", s.FLOPPYSCANMEDIA);
        v.Value("FLOPPYVERIFYWRITE", s.FLOPPYVERIFYWRITE);
        v.Value("FLOPPYFORMATDISK", s.FLOPPYFORMATDISK);
        v.Value("FLOPPYRECREATEBAD", s.FLOPPYRECREATEBAD);
        v.EndGroup("OPTIONS");
    }
}

} // namespace selfexe_vocabulary
