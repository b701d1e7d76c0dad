// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers of the messages of the update checks, the version history, the
// support page and the feedback form.
inline constexpr int kMsgNotConnected = 4850;      // "You need to be connected to the internet ..."
inline constexpr int kMsgNewVersion = 4851;        // "Version %s is available for download. ..."
inline constexpr int kMsgOpenBrowser = 4852;       // "This will open your default web browser. ..."
inline constexpr int kMsgEmptyComment = 4853;      // "The 'Comment' field cannot be empty!"
inline constexpr int kMsgNoReturnCode = 4854;      // "Failed to get return code for operation."
inline constexpr int kMsgFeedbackSent = 4855;      // "Your feedback was sent successfully!"
inline constexpr int kMsgRetrievingHistory = 4856; // "Retrieving version information..."
inline constexpr int kMsgServerTimedOut = 4857;
inline constexpr int kMsgAnswerTooLarge = 4858;
inline constexpr int kMsgTooManyRedirects = 4859;
inline constexpr int kMsgServerUnreachable = 4860;
inline constexpr int kMsgHistoryStatus = 4861; // the version history answered with an error status
