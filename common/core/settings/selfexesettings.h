// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors/errorinfo.h"
#include "core/picture/pictureimage.h"

#include <cstdint>
#include <span>
#include <string>

// The stub's own welcome and about pictures (PNG data), used when a
// self-extracting image file embeds none. Only the stub has them; an empty span
// stands for a picture that cannot be found.
struct BuiltInPictures {
    std::span<const std::uint8_t> windows;
    std::span<const std::uint8_t> aboutBox;
};

// The settings of a self-extracting image file's wizard: how its pages look,
// which drives it offers, what it asks around the write, and its two pictures.
// Stored as a settings file (root SELFEXESET, version 004) that the editor
// saves and opens, and embedded in every self-extracting image file (root
// SELFEXESETTINGS, version 003) where the stub reads it.
//
// Every member is named after its XML element. Element names that occur in
// more than one group carry the group's name in front (WINDOWS_CUSTOMPICTURE,
// ABOUTBOX_WINDOWTEXT). Flags and numbers are 32-bit signed; a flag is on when
// it is not 0. Texts are 8-bit texts whose line breaks are CR LF pairs.
class CSelfExeSettings {
public:
    CSelfExeSettings();

    // Every member back to its default; the path becomes empty and both pictures
    // are emptied (their keep-raw flags stay).
    void Reset();

    // The settings file this record was read from or saved to; empty until then.
    std::string FilePath;
    CPictureImage WindowsPicture;
    CPictureImage AboutBoxPicture;

    // WINDOWS
    std::int32_t ALPHABLENDING;
    std::int32_t LOGICALDRIVES;
    std::int32_t PHYSICALDRIVES;
    std::string LOGICALDRIVESTAGS;
    std::string PHYSICALDRIVESTAGS;
    std::int32_t WINDOWS_CUSTOMPICTURE;
    std::string WINDOWS_PICTUREPATH;
    // WELCOMEWINDOW
    std::int32_t WELCOMEWINDOW_DISPLAYWINDOW;
    std::string WINDOWHEADING;
    std::string WELCOMEWINDOW_WINDOWTEXT;
    // LICENSEWINDOW
    std::int32_t LICENSEWINDOW_DISPLAYWINDOW;
    std::string LICENSEWINDOW_WINDOWHEADING1;
    std::string LICENSEWINDOW_WINDOWHEADING2;
    std::string LICENSEWINDOW_WINDOWTEXT;
    // UPDATEWINDOW
    std::int32_t UPDATEWINDOW_DISPLAYWINDOW;
    std::int32_t FORCECONNECTION;
    std::string UPDATEWINDOW_WINDOWHEADING1;
    std::string UPDATEWINDOW_WINDOWHEADING2;
    std::string UPDATEWINDOW_WINDOWTEXT;
    std::string INFOURL;
    std::string VERSION;
    // MAINWINDOW
    std::string MAINWINDOW_WINDOWHEADING1;
    std::string MAINWINDOW_WINDOWHEADING2;
    std::string MAINWINDOW_WINDOWTEXT;
    // ABOUTBOX
    std::string PRODUCTNAME;
    std::string PRODUCTVERSION;
    std::string RELEASEDATE;
    std::string WEBSITETEXT;
    std::string WEBSITEURL;
    std::string WINDOWTITLE;
    std::string ABOUTBOX_WINDOWTEXT;
    std::int32_t ABOUTBOX_CUSTOMPICTURE;
    std::string ABOUTBOX_PICTUREPATH;
    // OPTIONS
    std::int32_t WINVERFAILEXECUTE;
    // Manifest execution level: 0 asInvoker, 1 highestAvailable, 2 requireAdministrator.
    std::int32_t EXECUTIONLEVEL;
    std::int32_t CONFIRMOVERWRITE;
    std::int32_t INFORMSUCCESS;
    std::int32_t WARNDRIVETYPE;
    std::int32_t WARNSECTORS;
    std::int32_t PROTECTCDRIVE;
    std::int32_t PLAYSOUND;
    // Post action 0-7; other values are kept and written unchanged.
    std::int32_t SESSIONRESTART;
    std::int32_t FLOPPYSCANMEDIA;
    std::int32_t FLOPPYVERIFYWRITE;
    std::int32_t FLOPPYFORMATDISK;
    std::int32_t FLOPPYRECREATEBAD;

    // True when WINVERFAILEXECUTE refuses the running system's class (an
    // operating-system class bit; a system of class 0 is never refused).
    bool RefusesToRun(std::uint32_t osClass) const;

    // Settings file. Both work on FilePath, which the caller sets (the file
    // dialogs belong to the user interface). They return 0 or a negative code
    // with the text in `error`, for the caller to show:
    // write: -1 open, -3 write, -4 close;
    // read: -1 open, -2 size, -3 read, -4 close, -5 newer version, -6 windows
    // picture missing, -7 about picture missing, -8 not a settings file.
    // Reading does not reset the record: a missing element keeps its value.
    int WriteSettingsFile(CErrorInfo& error) const;
    int ReadSettingsFile(bool checkPictures, CErrorInfo& error);
    // The settings file's text.
    std::string SettingsFileText() const;

    // The stub's built-in pictures, loaded for pictures a self-extracting image
    // file does not embed when its settings are read. Without them (the main
    // program) such pictures stay empty.
    void SetBuiltInPictures(const BuiltInPictures* pictures) { m_builtIn.pictures = pictures; }
    const BuiltInPictures* BuiltIns() const { return m_builtIn.pictures; }

    // Both pictures keep their file bytes when loaded, so that rewriting the
    // sections of a self-extracting image file can write them again.
    void SetKeepRaw(bool keep);

    // Equal when every member, the path and both pictures are equal.
    bool operator==(const CSelfExeSettings&) const = default;

private:
    // Where the built-in pictures come from is no part of the record's value.
    struct BuiltInHook {
        const BuiltInPictures* pictures = nullptr;
        bool operator==(const BuiltInHook&) const { return true; }
    };
    BuiltInHook m_builtIn;
};
