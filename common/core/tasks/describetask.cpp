// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tasks/describetask.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/tasks/tasksteps.h"
#include "platform/file.h"

TaskOutcome DescribeTask::Run(const DescribeRequest& request) {
    UserInterface& ui = m_frontEnd.ui;
    // The rewrite takes a moment and is not interrupted once begun; a cancel
    // (Ctrl-C) that came before it means the user does not want it.
    if (ui.CancelPending()) {
        return TaskOutcome::Refused;
    }
    if (!OpenContainer(ui, request.path, platform::File::ReadAccess | platform::File::WriteAccess, m_image)) {
        return TaskOutcome::Refused;
    }
    std::string description = request.description;
    if (request.editDescription) {
        std::optional<std::string> edited = request.editDescription(m_image.FileInfo().Description);
        if (!edited) {
            m_image.CloseFile();
            return TaskOutcome::Refused;
        }
        description = std::move(*edited);
    }
    if (!KeepTail(request.path)) {
        return TaskOutcome::Refused;
    }
    m_image.FileInfo().Description = description;
    if (m_image.TruncateForRewrite() == 0 && m_image.WriteInfo() == 0 && m_image.CloseFile() == 0) {
        return TaskOutcome::Completed;
    }
    RestoreTail(request.path);
    return TaskOutcome::Failed;
}

// The sections and the trailer are rewritten in place after the data region.
// Their old bytes are kept first: should the rewrite fail (a full disk, a new
// description too long for the room left), they go back.
bool DescribeTask::KeepTail(const std::string& path) {
    m_dataEnd = m_image.Trailer().Data.end;
    CErrorInfo error;
    platform::File file;
    std::int64_t size = -1;
    if (file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        size = file.Size();
    }
    if (size >= static_cast<std::int64_t>(m_dataEnd)) {
        m_tail.resize(static_cast<std::size_t>(static_cast<std::uint64_t>(size) - m_dataEnd));
        if (file.ReadAt(m_dataEnd, m_tail.data(), m_tail.size()) ==
            static_cast<std::int64_t>(m_tail.size())) {
            return true;
        }
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::ReadFromFailed, path);
    } else {
        error.SetError(0, Msg::ReadFromFailed, path);
    }
    m_image.CloseFile();
    TellUser(m_frontEnd.ui, error.Text);
    return false;
}

void DescribeTask::RestoreTail(const std::string& path) {
    const CErrorInfo failure = m_image.Error();
    m_image.CloseFile();
    CErrorInfo error;
    platform::File file;
    if (!file.Open(path, platform::File::WriteAccess, platform::File::Disposition::OpenExisting) ||
        !file.Truncate(m_dataEnd) || !file.WriteAt(m_dataEnd, m_tail.data(), m_tail.size()) || !file.Sync()) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::WriteToFailed, path);
    } else if (!file.Close()) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::CloseFailed, path);
    }
    if (error.Text.empty()) {
        TellUser(m_frontEnd.ui, UiText(Msg::DescriptionKept, failure.Text));
    } else {
        TellUser(m_frontEnd.ui, UiText(Msg::DescriptionNotRestored, failure.Text, error.Text));
    }
}
