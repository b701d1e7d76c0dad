// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main program. Options that only inform answer at once; a
// first argument that is a switch ("/ftf") runs one command-line operation;
// anything else opens the window.
#include "core/bzip2/parallelcompressor.h"
#include "core/bzip2/paralleldecompressor.h"
#include "core/download/downloaddecoders.h"
#include "core/errors/stringtable.h"
#include "core/frontend/uitext.h"
#include "core/settings/settings.h"
#include "dravelon/bootdisk/bootdiskcommand.h"
#include "dravelon/cli/climessages.h"
#include "dravelon/cli/commandline.h"
#include "dravelon/cli/helptext.h"
#include "dravelon/listdrives.h"
#include "dravelon/settings/settingsstore.h"
#include "dravelon/startup/startup.h"
#include "platform/authenticationagent.h"
#include "platform/linux/linuxdevicesystem.h"
#include "platform/runtimefolder.h"
#include "platform/useraccess.h"

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Where the user may not open the disks and the desktop's disk service will ask
// for a password, a command started on a terminal asks for it there.
std::unique_ptr<platform::TerminalAuthenticationAgent> TerminalAgent() {
    if (platform::MayOpenDiskDevices()) {
        return nullptr;
    }
    return std::make_unique<platform::TerminalAuthenticationAgent>();
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    CStringTable::Install(DravelonStringTable());
    // Compressed image files are written and read on all cores.
    InstallParallelBzip2Compressor();
    InstallParallelBzip2Decompressor();
    // Downloaded disk images (.img.xz, .zip, ...) are written as they come.
    InstallDownloadDecoders();
    // The drives of this machine; everything that lists or opens drives is
    // handed this one.
    platform::LinuxDeviceSystem devices;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string first = arguments.empty() ? std::string() : arguments.front();

    // Options that only inform, one line each; they read no settings.
    if (first == "--help") {
        std::fputs(CommandLineHelpText().c_str(), stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("Dravelon %s\n", DRAVELON_VERSION);
        return 0;
    }
    if (first == "--list-drives") {
        return ListDrives(stdout, stderr, devices);
    }
    // A boot disk made from a script; it reads the settings like a command line.
    if (first == "--boot-disk") {
        CSettings settings;
        settings.Environment = GatherEnvironmentFacts(argc > 0 ? argv[0] : nullptr);
        LoadLastFileExt(settings);
        LoadSettings(settings);
        const auto agent = TerminalAgent();
        return RunBootDiskCommandLine(arguments, settings, devices);
    }
    if (first.starts_with("--")) {
        std::fprintf(stderr, "%s\n\n", UiTextNumber(kMsgUnknownOption, first).c_str());
        std::fputs(CommandLineHelpText().c_str(), stderr);
        return 0;
    }

    CSettings settings;
    settings.Environment = GatherEnvironmentFacts(argc > 0 ? argv[0] : nullptr);
    LoadLastFileExt(settings);
    // Held as long as the program runs, so that other programs (an installer)
    // can tell that it does; it has no part in the one-window rule.
    platform::RuntimeLockFile running;
    running.Lock("{B354101F-0A72-44d9-BB44-5429F1590C26}", platform::RuntimeLockFile::Mode::Shared);

    if (IsSwitchArgument(first)) {
        const auto agent = TerminalAgent();
        return StartCommandLine(argc, argv, arguments, settings, devices);
    }
    return StartWindow(argc, argv, arguments, settings, devices);
}
