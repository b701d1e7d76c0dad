// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/ssfeditor/selfexedocument.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "platform/filesystem.h"

CSelfExeDocument::CSelfExeDocument(UserInterface& ui, SettingsFileDialogs dialogs)
    : m_ui(ui), m_dialogs(std::move(dialogs)) {}

int CSelfExeDocument::ReadSettingsFile(bool askForPath, bool checkPictures, const std::string& path) {
    // The given path is used unless `askForPath` replaces it with the dialog's answer.
    std::string chosen = path;
    if (askForPath) {
        // A document without an open dialog treats the request as cancelled and returns -1.
        const std::optional<std::string> answer = m_dialogs.open ? m_dialogs.open() : std::nullopt;
        if (!answer) {
            return -1;
        }
        chosen = *answer;
    }
    // Read into a copy: a damaged file must not leave half of itself behind.
    CSelfExeSettings read = m_settings;
    // The path is set on the copy only, so a failed read also keeps the document's old path.
    read.FilePath = chosen;
    CErrorInfo error;
    const int result = read.ReadSettingsFile(checkPictures, error);
    if (result != 0) {
        // The error is shown before its code is returned, and the document is left untouched.
        m_ui.ShowMessage(error.Text, MessageIcon::Error);
        return result;
    }
    m_settings = std::move(read);
    return 0;
}

int CSelfExeDocument::CheckSavePath(const std::string& path) {
    // A path that does not exist yet is accepted without a question.
    if (!platform::PathExists(path)) {
        return 0;
    }
    // The read-only check comes first, so the user is never asked to replace a file that could not
    // be written.
    if (platform::IsReadOnlyFile(path)) {
        m_ui.ShowMessage(UiText(Msg::ReadOnlyFile, path), MessageIcon::None);
        return -2;
    }
    if (!m_ui.AskYesNo(UiText(Msg::ReplaceFile, path))) {
        return -3;
    }
    return 0;
}

int CSelfExeDocument::WriteSettingsFile() {
    // Only an empty path asks. The path is stored only after the checks pass, so after a refusal
    // the document still has no path and the next save asks again.
    if (m_settings.FilePath.empty()) {
        const std::optional<std::string> answer = m_dialogs.save ? m_dialogs.save() : std::nullopt;
        if (!answer) {
            return -1;
        }
        if (const int checked = CheckSavePath(*answer); checked != 0) {
            return checked;
        }
        m_settings.FilePath = *answer;
    }
    CErrorInfo error;
    const int result = m_settings.WriteSettingsFile(error);
    if (result != 0) {
        m_ui.ShowMessage(error.Text, MessageIcon::Error);
    }
    return result;
}
