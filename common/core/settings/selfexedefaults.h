// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// The default texts of a new wizard settings record. Line breaks are CR LF.
namespace selfexe_defaults {

// Words between # signs stay in these texts as written; nothing here replaces them. The
// logical-drive pattern has #DRIVELETTER#, and the physical one has #DRIVELETTERS# and
// #DRIVESIZE#. Each inline constexpr view is one object shared by every file that includes the
// header.
inline constexpr std::string_view kLogicalDrivesTags = "#DRIVETYPE# [#DRIVELETTER#]";
inline constexpr std::string_view kPhysicalDrivesTags = "#DRIVETYPE# [#DRIVELETTERS#] [#DRIVESIZE#]";

inline constexpr std::string_view kWelcomeHeading =
    "Welcome to the Skerrow wizard that will guide you in creating your disk.";
// The blank line between the two paragraphs is CR LF CR LF, as the namespace requires.
inline constexpr std::string_view kWelcomeText =
    "This file was created on #CREATIONDATE# and contains a #UNCOMPRESSEDSIZE# image file.\r\n\r\n"
    "Please remember to save any information currently on your disk. Any data currently on the disk will "
    "be replaced by the content of this image file.";

inline constexpr std::string_view kLicenseHeading1 = "License Agreement";
inline constexpr std::string_view kLicenseHeading2 = "Please read the following license agreement carefully.";
// A generic end-user licence in three blocks: the disclaimer, support and
// suitability, termination and general provisions.
extern const std::string_view kLicenseText;

inline constexpr std::string_view kUpdateHeading1 = "Check For Updates";
inline constexpr std::string_view kUpdateHeading2 =
    "Find out if there is a newer version available before you install.";
inline constexpr std::string_view kUpdateText =
    "Before you continue with the disk creation process it is recommended that you make sure you are using "
    "the latest version of this self-extracting image file.\r\n\r\n"
    "Make sure that the check box below is marked to have the Skerrow wizard connect to the update server "
    "to find out if there is a newer version available.";
inline constexpr std::string_view kInfoUrl = "https://updates.example.org/updateinfo.cgi";
// kVersion is a separate value from kProductVersion below, and the two differ.
inline constexpr std::string_view kVersion = "1.0";

inline constexpr std::string_view kMainHeading1 = "Create Disk";
inline constexpr std::string_view kMainHeading2 = "Select the disk drive to write the image file to.";
// Each step ends with CR LF, and a blank line separates the steps from the #DESCRIPTION# token at
// the end.
inline constexpr std::string_view kMainText = "1) Choose the disk drive to write the image file to.\r\n"
                                              "2) Click on the 'Create' button.\r\n"
                                              "3) Wait for the process to finish.\r\n\r\n"
                                              "#DESCRIPTION#";

inline constexpr std::string_view kProductName = "Skerrow";
inline constexpr std::string_view kProductVersion = "1.3.1";
inline constexpr std::string_view kReleaseDate = "May 21, 2007";
inline constexpr std::string_view kWebSite = "https://www.example.org/";
inline constexpr std::string_view kAboutTitle = "About Skerrow";
// It is defined in the source file together with the licence text; only these two texts are
// extern, and the others are complete here.
extern const std::string_view kRightsNotice;

} // namespace selfexe_defaults
