// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the stub: it reads the image appended to its own executable and
// the wizard settings that come with it.
#include "core/environment/environmentfacts.h"
#include "core/errors/stringtable.h"
#include "core/frontend/uitext.h"
#include "core/image/imagefile.h"
#include "core/wizard/stubimage.h"
#include "core/wizard/stubmessages.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    CStringTable::Install(SkerrowStringTable());
    const EnvironmentFacts facts = GatherEnvironmentFacts(argc > 0 ? argv[0] : nullptr);

    CImageFile image;
    const StubImageResult opened = OpenStubImage(facts.ExecutablePath, facts, nullptr, image);
    if (opened.status != StubImageStatus::Ready) {
        std::fprintf(stderr, "%s\n", opened.message.c_str());
        return 2;
    }
    std::fprintf(stderr, "%s\n",
                 UiTextNumber(kMsgNoWindowYet, facts.ExecutablePath, image.Info().DRIVETYPE).c_str());
    return 2;
}
