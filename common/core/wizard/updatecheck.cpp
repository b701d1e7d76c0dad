// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/updatecheck.h"

#include "core/frontend/uitext.h"
#include "core/settings/selfexesettings.h"
#include "core/wizard/stubmessages.h"

UpdateOutcome JudgeUpdate(const UpdateFetch& fetch, const CSelfExeSettings& settings) {
    UpdateOutcome outcome;
    // A failed fetch keeps the defaults, Kind::Failed and PageResult::Stay, and shows the source's
    // own error text unchanged.
    if (!fetch.ok) {
        outcome.message = fetch.error;
        return outcome;
    }
    // A NUL byte marks a binary answer (a picture, an archive): whatever it
    // holds after it is no text an author wrote.
    const std::string_view text(fetch.document.data(), fetch.document.find('\0') == std::string::npos
                                                           ? fetch.document.size()
                                                           : fetch.document.find('\0'));
    const UpdateDocument document = ParseUpdateDocument(text);
    // Without a LATESTVERSION line the answer is not taken for update information, and the message
    // names INFOURL so the user sees which address gave it.
    if (!document.LATESTVERSION) {
        outcome.message = UiTextNumber(kMsgNoLatestVersion, settings.INFOURL);
        return outcome;
    }
    // Equal versions count as no update. For example, latest "1.3" gives 1<<48 | 3<<32, which is
    // above "1.2.9" at 1<<48 | 2<<32 | 9<<16, so the offer is made.
    if (UpdateVersionNumber(*document.LATESTVERSION) <= UpdateVersionNumber(settings.VERSION)) {
        outcome.kind = UpdateOutcome::Kind::NoUpdate;
        outcome.message = UiTextNumber(kMsgNoUpdates);
        outcome.page = PageResult::Next;
        return outcome;
    }
    outcome.kind = UpdateOutcome::Kind::Available;
    outcome.offer = MakeUpdateOffer(document);
    // A nonzero FORCEUPDATE holds the wizard on the update page.
    outcome.page = document.FORCEUPDATE != 0 ? PageResult::Stay : PageResult::Next;
    return outcome;
}

// Blocks the calling thread for as long as Fetch does.
UpdateOutcome RunUpdateCheck(UpdateSource& source, const CSelfExeSettings& settings) {
    return JudgeUpdate(source.Fetch(settings.INFOURL), settings);
}
