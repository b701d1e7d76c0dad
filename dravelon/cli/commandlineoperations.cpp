// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/cli/commandlineoperations.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/tasks/checktask.h"
#include "core/tasks/converttask.h"
#include "core/tasks/describetask.h"
#include "core/tasks/erasetask.h"
#include "core/tasks/readdisktask.h"
#include "core/tasks/writedisktask.h"
#include "dravelon/cli/climessages.h"
#include "dravelon/cli/drivecatalog.h"

namespace {

// Any outcome other than TaskOutcome::Completed counts as not completed, and each operation below
// returns exactly this test as its result.
bool Completed(TaskOutcome outcome) {
    return outcome == TaskOutcome::Completed;
}

} // namespace

// The members are initialised in their declared order, so m_frontEnd is built last, from ui,
// settings and RunAndWait(ui); every task below is made from this one front end. Only references
// to ui, drives and results are kept, so all three must outlive this object.
CommandLineOperations::CommandLineOperations(UserInterface& ui, DriveCatalog& drives,
                                             const CSettings& settings, std::ostream& results)
    : m_ui(ui), m_drives(drives), m_results(results), m_frontEnd{ui, settings, RunAndWait(ui)} {}

// The lookup is deferred: the returned source captures this object and `argument` by reference and
// searches only when it is called. It must therefore be called while both still live, and each
// method below passes it straight into Run.
DriveSource CommandLineOperations::Find(const DriveArgument& argument) {
    return [this, &argument] {
        std::optional<CDiskDrive> drive = m_drives.FindDrive(argument);
        // The catalog's own explanation is preferred. An empty one means the drive is simply not
        // there, and then the numbered not-found message quoting the argument as typed is shown
        // instead; the empty optional is returned either way.
        if (!drive) {
            const std::string why = m_drives.WhyNotFound(argument);
            m_ui.ShowMessage(why.empty() ? UiTextNumber(kMsgDriveNotFound, argument.text) : why,
                             MessageIcon::None);
        }
        return drive;
    };
}

bool CommandLineOperations::ConvertImage(const std::string& input, const std::string& output,
                                         const std::optional<std::string>& settingsFile) {
    ConvertRequest request;
    request.source = input;
    request.destination = output;
    request.settingsFile = settingsFile;
    // The command line replaces an existing output file without asking.
    request.askBeforeReplacing = false;
    return Completed(ConvertTask(m_frontEnd).Run(request));
}

bool CommandLineOperations::ReadDisk(const DriveArgument& argument, const std::string& output,
                                     const std::string& description,
                                     const std::optional<std::string>& settingsFile) {
    ReadDiskRequest request;
    request.path = output;
    request.description = description;
    request.askBeforeReplacing = false;
    request.settingsFile = settingsFile;
    // Find is handed over uncalled, so the drive is looked up only when the read task asks for it.
    return Completed(ReadDiskTask(m_frontEnd).Run(request, Find(argument)));
}

bool CommandLineOperations::WriteDisk(const std::string& input, const DriveArgument& argument,
                                      std::optional<bool> verify) {
    WriteDiskRequest request;
    request.path = input;
    request.confirmOverwrite = false;
    request.verify = verify;
    return Completed(WriteDiskTask(m_frontEnd).Run(request, Find(argument)));
}

bool CommandLineOperations::CheckImage(const std::string& input) {
    CheckTask task(m_frontEnd);
    // The task runs before Intact() is asked, so the verdict belongs to this run. The verdict line
    // goes to m_results only when Intact() holds a value. The return value rests on the outcome
    // alone, so a check that finds a corrupt file still returns true.
    const bool completed = Completed(task.Run(input));
    if (const std::optional<bool> intact = task.Intact()) {
        m_results << (*intact ? "OK " : "CORRUPT ") << input << std::endl;
    }
    return completed;
}

bool CommandLineOperations::ChangeDescription(const std::string& input, const std::string& description) {
    DescribeRequest request;
    request.path = input;
    request.description = description;
    return Completed(DescribeTask(m_frontEnd).Run(request));
}

bool CommandLineOperations::EraseDisk(const DriveArgument& argument) {
    EraseRequest request;
    request.secure = false; // the command line offers the one-pass erase only
    request.confirmOverwrite = false;
    return Completed(EraseTask(m_frontEnd).Run(request, Find(argument)));
}
