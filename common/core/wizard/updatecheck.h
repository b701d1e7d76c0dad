// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/wizard/stubwizard.h"
#include "core/wizard/updateinfo.h"

#include <string>
#include <string_view>

class CSelfExeSettings;

// The answer of one fetch of the update document.
struct UpdateFetch {
    bool ok = false;
    std::string document; // ok: the bytes read (at most kUpdateDocumentLimit)
    std::string error;    // not ok: the text to show
};

// Where the update document comes from: one GET of the information address.
// Fetch may block for as long as its time limits allow and is called on a
// worker thread; it never shows anything itself.
class UpdateSource {
public:
    virtual ~UpdateSource() = default;
    virtual UpdateFetch Fetch(std::string_view infoUrl) = 0;
};

// What the wizard shows after a check, and where it goes.
struct UpdateOutcome {
    enum class Kind {
        Failed,    // `message` says why (an error icon)
        NoUpdate,  // `message` says there is none (an information icon)
        Available, // the update-available dialog shows `offer`
    };
    Kind kind = Kind::Failed;
    std::string message;
    UpdateOffer offer;
    PageResult page = PageResult::Stay;
};

// Judges a fetch against the settings' own VERSION: a failed fetch keeps the
// wizard on the update page; a document naming no newer version lets it go on;
// a newer version offers the download and keeps the wizard on the page only
// when the document forces the update. A document that names no latest version
// is not update information and counts as a failure.
UpdateOutcome JudgeUpdate(const UpdateFetch& fetch, const CSelfExeSettings& settings);

// Fetches and judges in one step (on the caller's thread).
UpdateOutcome RunUpdateCheck(UpdateSource& source, const CSelfExeSettings& settings);
