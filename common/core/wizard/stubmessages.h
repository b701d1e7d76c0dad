// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the stub's own texts in its string table (the shared messages
// are addressed by their Msg names).

// Post actions: the question or notice before the session ends.
inline constexpr int kMsgAskRestart = 207;
inline constexpr int kMsgTellRestart = 208;
inline constexpr int kMsgAskLogOff = 209;
inline constexpr int kMsgTellLogOff = 210;
inline constexpr int kMsgAskPowerOff = 211;
inline constexpr int kMsgTellPowerOff = 212;

// Start-up.
inline constexpr int kMsgStubAlone = 4600;      // "%s is the Skerrow wizard alone. ..."
inline constexpr int kMsgStubNotAnImage = 4601; // "%s is not a self-extracting image file: ..."
inline constexpr int kMsgOsRefused = 4602;      // "The application is not designed to run on ..."
inline constexpr int kMsgNoWindowYet = 4603;    // "%s holds an image of %s. The wizard has no window yet."

// Administrator rights.
inline constexpr int kMsgCannotElevate = 4614; // "... could not be asked for: %s\n..."
inline constexpr int kMsgNoPkexec = 4615;      // "pkexec is not installed."
inline constexpr int kMsgNoXDisplay = 4616;    // "the session has no X display ..."
inline constexpr int kMsgElevationRefused = 4617;
inline constexpr int kMsgElevationFailed = 4618; // "%s could not be started: %s"

// The update check.
inline constexpr int kMsgNoUpdates = 4619;         // "There are no updates available!"
inline constexpr int kMsgStatusQueryFailed = 4620; // "Failed to query status code for http request."
inline constexpr int kMsgNoLatestVersion = 4621;   // "The update information at %s names no latest version."
inline constexpr int kMsgHttpStatus = 4622;        // "The server answered with status %d."
inline constexpr int kMsgUpdateUrlRefused = 4623;  // "%s is not a web address the wizard can ask."

// The wizard.
inline constexpr int kMsgCancelQuestion = 4604; // "This will exit the Skerrow. Do you want to continue?"
inline constexpr int kMsgCreated = 4605;        // "%s was successfully created."
inline constexpr int kMsgNoDrive = 4606;        // "There is no disk drive to write the image file to."
inline constexpr int kMsgRestartFailed = 4608;  // "The system could not be restarted: %s"
inline constexpr int kMsgLogOffFailed = 4609;   // "The session could not be ended: %s"
inline constexpr int kMsgPowerOffFailed = 4610; // "The system could not be powered off: %s"
inline constexpr int kMsgDriveListTitle = 4611; // "Disk drives:"
inline constexpr int kMsgChoicePrompt = 4612;   // "Your choice (1-%d):"
inline constexpr int kMsgChoiceRepeat = 4613;   // "Please enter a number from 1 to %d."

// Labels of the wizard's controls; "&" marks the access key.
inline constexpr int kLabelBack = 4700;            // "< &Back"
inline constexpr int kLabelNext = 4701;            // "&Next >"
inline constexpr int kLabelCancel = 4702;          // "&Cancel"
inline constexpr int kLabelCreate = 4703;          // "C&reate"
inline constexpr int kLabelPreview = 4704;         // "&Preview"
inline constexpr int kLabelAccept = 4705;          // "I &accept the terms in the license agreement"
inline constexpr int kLabelDecline = 4706;         // "I &do not accept the terms in the license agreement"
inline constexpr int kLabelCheckUpdates = 4707;    // "Connect to server and check for updates"
inline constexpr int kLabelAboutItem = 4708;       // "&%s..."
inline constexpr int kLabelOk = 4709;              // "OK"
inline constexpr int kLabelYes = 4710;             // "&Yes"
inline constexpr int kLabelNo = 4711;              // "&No"
inline constexpr int kLabelRefresh = 4712;         // "&Refresh the drive list"
inline constexpr int kLabelStatus = 4713;          // "Status"
inline constexpr int kLabelAction = 4714;          // "Action:"
inline constexpr int kLabelCompleted = 4715;       // "Completed:"
inline constexpr int kLabelSpeed = 4716;           // "Speed:"
inline constexpr int kLabelTime = 4717;            // "Time:"
inline constexpr int kLabelMenu = 4718;            // "Menu"
inline constexpr int kLabelUpdateAvailable = 4719; // "Update Available"
inline constexpr int kLabelInformation = 4720;     // "Information"
inline constexpr int kLabelDownload = 4721;        // "Download New Version"
