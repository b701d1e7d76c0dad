// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/bootdisk/bootdiskcommand.h"

#include "core/bootdisk/bootdiskmessages.h"
#include "core/bootdisk/bootdiskwizard.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/settings/settings.h"
#include "dravelon/bootdisk/bootdiskarguments.h"
#include "dravelon/bootdisk/bootdiskcommandmessages.h"
#include "dravelon/cli/climessages.h"
#include "dravelon/cli/driveargument.h"
#include "dravelon/cli/helptext.h"
#include "platform/filesystem.h"
#include "term/terminaluserinterface.h"

namespace {

// The process exit codes returned by RunBootDiskCommand.
constexpr int kCompleted = 1;
constexpr int kNotCompleted = 0;

// Answers every question Yes, and says so after the question.
class AnswerYes final : public UserInterface {
public:
    explicit AnswerYes(UserInterface& inner) : m_inner(inner) {}

    void ShowMessage(const std::string& text, MessageIcon icon) override { m_inner.ShowMessage(text, icon); }
    // The question is shown with the note that it was answered, and Yes is returned without
    // waiting for the user; every other call goes straight to the inner interface.
    bool AskYesNo(const std::string& question) override {
        m_inner.ShowMessage(question + "\n" + UiTextNumber(kMsgAnsweredYes), MessageIcon::None);
        return true;
    }
    void ProgressStarted() override { m_inner.ProgressStarted(); }
    void ProgressChanged(const ProgressDisplay& display) override { m_inner.ProgressChanged(display); }
    void ProgressIdle() override { m_inner.ProgressIdle(); }
    void ProgressFinished() override { m_inner.ProgressFinished(); }

private:
    UserInterface& m_inner;
};

// Finds the whole disk the argument names among the physical drives. Shows
// why when there is none.
bool FindDisk(const std::string& text, const CSettings& settings, UserInterface& ui,
              platform::DeviceSystem& system, CDiskDrive& drive) {
    // Accepts a device path or a physical drive number; anything else is reported as not a drive.
    const std::optional<DriveArgument> argument = ParseDriveArgument(text);
    if (!argument) {
        ui.ShowMessage(UiTextNumber(kMsgNotADrive, text), MessageIcon::Error);
        return false;
    }
    // A device path is matched both as written and as resolved by platform::ResolvedPath, so
    // either form of the name finds the drive.
    const std::string resolved =
        argument->kind == DriveArgument::Kind::DevicePath ? platform::ResolvedPath(argument->path) : "";
    const auto wanted = [&](const std::string& path, int number) {
        if (argument->kind == DriveArgument::Kind::PhysicalNumber) {
            // A drive without a number (negative) never matches a number argument.
            return number >= 0 && static_cast<std::uint32_t>(number) == argument->number;
        }
        return path == argument->path || path == resolved;
    };
    CErrorInfo error;
    // 1 is the only result that means the drive was found; a negative one carries its reason in
    // `error`, and any other result falls through to the messages below.
    const int found =
        FindPhysicalDrive(wanted, static_cast<int>(settings.PhysicalDrives), drive, error, system);
    if (found == 1) {
        return true;
    }
    if (found < 0) {
        ui.ShowMessage(error.Text, MessageIcon::Error);
        return false;
    }
    platform::BlockDeviceFacts facts;
    // A device path that describes as a partition gets the "not a whole disk" message instead of
    // "not found"; Describe must succeed (return 0) for that.
    const bool partition = argument->kind == DriveArgument::Kind::DevicePath &&
                           system.Describe(resolved, facts) == 0 && facts.isPartition;
    ui.ShowMessage(UiTextNumber(partition ? kMsgNotWholeDisk : kMsgDriveNotFound, text), MessageIcon::Error);
    return false;
}

} // namespace

int RunBootDiskCommand(const std::vector<std::string>& arguments, const CSettings& settings,
                       UserInterface& terminal, platform::DeviceSystem& system) {
    std::string problem;
    const std::optional<BootDiskArguments> parsed = ParseBootDiskArguments(arguments, problem);
    // Wrong arguments are shown with the full help text and stop before any drive is looked at.
    if (!parsed) {
        terminal.ShowMessage(problem + "\n\n" + CommandLineHelpText(), MessageIcon::Error);
        return kNotCompleted;
    }
    AnswerYes yes(terminal);
    // With --yes every question, the wizard's included, goes through AnswerYes; messages still
    // reach the terminal, and `yes` lives until the function returns.
    UserInterface& ui = parsed->yes ? static_cast<UserInterface&>(yes) : terminal;
    if (settings.PhysicalDrives == 0) {
        ui.ShowMessage(UiTextNumber(kMsgNeedPhysicalDrives), MessageIcon::Information);
        return kNotCompleted;
    }
    CDiskDrive drive(system);
    if (!FindDisk(parsed->device, settings, ui, system, drive)) {
        return kNotCompleted;
    }
    // Refused before any question, with the message opening the disk would give.
    if (system.IsProtected(drive.Name())) {
        ui.ShowMessage(UiText(Msg::ProtectedDrive, drive.Name()), MessageIcon::Error);
        return kNotCompleted;
    }
    // --any-bus lets a drive on another bus pass this check.
    if (!parsed->anyBus && !BootDiskWizard::IsUsbDrive(drive)) {
        ui.ShowMessage(UiTextNumber(kMsgNotUsbDrive, drive.Name()), MessageIcon::Error);
        return kNotCompleted;
    }
    BootDiskWizard wizard(ui, system,
                          DriveTextTemplates{settings.LogicalDrivesTags, settings.PhysicalDrivesTags});
    // A refusal here has already been shown through `ui` by the wizard.
    if (!wizard.DriveNext(&drive)) {
        return kNotCompleted;
    }
    // The wizard's set-up of its partition page gives the defaults.
    const std::optional<PartitionPageSetup> defaults = wizard.PartitionPageShown();
    // A given option replaces only its own default: "--size 512" without "--fat" keeps the
    // wizard's FAT kind.
    const std::uint64_t sizeMib = parsed->sizeMib.value_or(defaults->sizeMib);
    const FatKind fat = parsed->fat.value_or(defaults->fat);
    if (!wizard.PartitionNext(sizeMib, fat)) {
        return kNotCompleted;
    }
    return wizard.Create(parsed->folder) ? kCompleted : kNotCompleted;
}

int RunBootDiskCommandLine(const std::vector<std::string>& arguments, const CSettings& settings,
                           platform::DeviceSystem& system) {
    // Messages and questions go to the standard streams.
    TerminalUserInterface ui(TerminalStreams::Standard());
    return RunBootDiskCommand(arguments, settings, ui, system);
}
