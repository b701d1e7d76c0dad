// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/window/diskactions.h"

#include "core/drive/diskdrive.h"
#include "core/tasks/checktask.h"
#include "core/tasks/converttask.h"
#include "core/tasks/describetask.h"
#include "core/tasks/erasetask.h"
#include "core/tasks/isotask.h"
#include "core/tasks/readdisktask.h"
#include "core/tasks/writedisktask.h"

#include <utility>

namespace {

// Completed, Cancelled and Failed map one-to-one. Refused gives no value, which ReadDisk and
// WriteDisk pass on to mean that nothing was done.
std::optional<OperationResult> ResultOf(TaskOutcome outcome) {
    switch (outcome) {
    case TaskOutcome::Completed:
        return OperationResult::Completed;
    case TaskOutcome::Cancelled:
        return OperationResult::Cancelled;
    case TaskOutcome::Failed:
        return OperationResult::Failed;
    case TaskOutcome::Refused:
        break;
    }
    return std::nullopt;
}

} // namespace

// ui and settings are held by reference, so both must outlive this object. run is copied into
// every task's front end.
CDiskActions::CDiskActions(UserInterface& ui, const CSettings& settings, OperationRun run)
    : m_ui(ui), m_settings(settings), m_run(std::move(run)) {}

std::optional<OperationResult> CDiskActions::ReadDisk(const CDiskDrive& drive, const std::string& path,
                                                      const std::string& description,
                                                      const ChooseSettingsFile& chooseSettingsFile) {
    ReadDiskRequest request;
    request.path = path;
    request.description = description;
    request.askBeforeReplacing = true;
    request.chooseSettingsFile = chooseSettingsFile;
    // Each call builds a fresh task with the same front end, and the task lives only for that
    // call. Any question the task asks goes to m_ui, and any operation it runs goes through m_run.
    ReadDiskTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return ResultOf(task.Run(request, GivenDrive(drive)));
}

std::optional<OperationResult> CDiskActions::WriteDisk(const std::string& path, const CDiskDrive& drive) {
    WriteDiskRequest request;
    request.path = path;
    // confirmOverwrite is always requested here; whether a question is actually shown is left to
    // the task.
    request.confirmOverwrite = true;
    WriteDiskTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return ResultOf(task.Run(request, GivenDrive(drive)));
}

// Convert and the other methods below return the task's TaskOutcome unchanged, Refused included.
// Only ReadDisk and WriteDisk fold it into an optional result.
TaskOutcome CDiskActions::Convert(const std::string& source, const std::string& destination,
                                  const std::optional<std::string>& settingsFile) {
    ConvertRequest request;
    request.source = source;
    request.destination = destination;
    request.settingsFile = settingsFile;
    request.askBeforeReplacing = true;
    ConvertTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return task.Run(request);
}

TaskOutcome CDiskActions::Check(const std::string& path) {
    CheckTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return task.Run(path);
}

TaskOutcome CDiskActions::Describe(const std::string& path, const EditDescription& edit) {
    DescribeRequest request;
    request.path = path;
    request.editDescription = edit;
    DescribeTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return task.Run(request);
}

TaskOutcome CDiskActions::Erase(const CDiskDrive& drive, bool secure) {
    EraseRequest request;
    request.secure = secure;
    request.confirmOverwrite = true;
    EraseTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return task.Run(request, GivenDrive(drive));
}

// The drive search uses the ISO task, so its messages, such as "no drives", reach the user through
// the same front end.
bool CDiskActions::FindCdDvdDrives(platform::DeviceSystem& system, DriveList& drives) {
    IsoTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return task.FindDrives(system, drives);
}

// Unlike ReadDisk, WriteDisk and Erase, the drive is passed to the task as it is, not through
// GivenDrive.
TaskOutcome CDiskActions::SaveIso(const CDiskDrive& drive, const std::string& path) {
    IsoRequest request;
    request.path = path;
    request.askBeforeReplacing = true;
    IsoTask task(TaskFrontEnd{m_ui, m_settings, m_run});
    return task.Run(request, drive);
}
