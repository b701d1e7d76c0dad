// SPDX-License-Identifier: GPL-3.0-or-later
// The update document a self-extracting image file's stub fetches from its
// author's server, read and judged as the wizard judges it.
#include "fuzzsupport.h"

#include "core/errors/stringtable.h"
#include "core/settings/selfexesettings.h"
#include "core/wizard/updatecheck.h"

#include <string>

DRAVELON_FUZZ_TARGET(update_document) {
    fuzz::Setup();
    // The stub's texts, which hold the check's messages; the main program's
    // are back for the other targets afterwards.
    CStringTable::Install(SkerrowStringTable());
    const std::string text(reinterpret_cast<const char*>(data), size);
    const UpdateDocument document = ParseUpdateDocument(text);
    // Reading never invents a version: one is only found where the text names one.
    FUZZ_CHECK(!document.LATESTVERSION || text.size() >= 14);

    CSelfExeSettings settings;
    UpdateFetch fetch;
    fetch.ok = true;
    fetch.document = text;
    const UpdateOutcome outcome = JudgeUpdate(fetch, settings);
    switch (outcome.kind) {
    case UpdateOutcome::Kind::Failed:
        FUZZ_CHECK(outcome.page == PageResult::Stay && !outcome.message.empty());
        break;
    case UpdateOutcome::Kind::NoUpdate:
        FUZZ_CHECK(outcome.page == PageResult::Next && !outcome.message.empty());
        break;
    case UpdateOutcome::Kind::Available:
        // Newer by the version rules, and no backslash-n pair is left in the
        // information to show as two characters.
        FUZZ_CHECK(UpdateVersionNumber(outcome.offer.latestVersion) > UpdateVersionNumber(settings.VERSION));
        FUZZ_CHECK(outcome.offer.information.find("\\n") == std::string::npos);
        break;
    }
    UpdateRequestUrl(text);
    CStringTable::Install(DravelonStringTable());
    return 0;
}
