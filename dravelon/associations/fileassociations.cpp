// SPDX-License-Identifier: GPL-3.0-or-later
#include "dravelon/associations/fileassociations.h"

#include "dravelon/associations/keyfile.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "platform/replacingfile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kEntryGroup = "Desktop Entry";
constexpr const char* kActionId = "check-integrity";
constexpr const char* kActionGroup = "Desktop Action check-integrity";
// The key lists the ProgIDs that have the action, so ReadEntry can tell which types were given it.
constexpr const char* kVerbsKey = "X-Dravelon-Verbs";
constexpr const char* kDefaultsGroup = "Default Applications";
// The group in the program's own file that keeps each type's default from before it was taken
// over.
constexpr const char* kPreviousGroup = "Previous Defaults";
// How long a cache tool may take before the program stops waiting for it.
constexpr int kToolTimeoutMs = 20000;

// One argument of an Exec line: quoted, with the characters the quoting and
// the key file give a meaning escaped, and "%" doubled so it is no field code.
std::string ExecArgument(const std::string& text) {
    // Plain where nothing needs quoting, which simpler readers of the entry
    // (that take the first word as the program) understand too.
    if (text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) {
        // Without special characters only "%" is doubled. For example, "/opt/a%b" becomes
        // "/opt/a%%b".
        std::string plain;
        for (const char c : text) {
            plain += c == '%' ? std::string("%%") : std::string(1, c);
        }
        return plain;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (const char c : quoted) {
        if (c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

bool Contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Removing before adding leaves at most one copy, and an item that is switched on again moves to
// the end.
void SetMember(std::vector<std::string>& items, const std::string& item, bool on) {
    std::erase(items, item);
    if (on) {
        items.push_back(item);
    }
}

std::string MimePackage(const FileType& type) {
    // A user's package outweighs the system's for the same pattern, so that
    // the type wins for "*.img" too.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           type.mimeType + "\">\n    <comment>" + type.description + "</comment>\n    <glob pattern=\"*" +
           type.extension + "\" weight=\"60\"/>\n  </mime-type>\n</mime-info>\n";
}

// A missing tool or folder is skipped quietly. Neither the tool's exit code nor a timeout is
// recorded, and nothing is added to the failures.
void RunTool(const std::string& name, const std::string& folder) {
    const std::string tool = platform::FindProgram(name);
    if (tool.empty() || !platform::IsFolder(folder)) {
        return;
    }
    platform::ChildProcess child;
    int exitCode = 0;
    if (child.Start({tool, folder}) == 0) {
        child.Wait(kToolTimeoutMs, exitCode);
    }
}

} // namespace

CFileAssociations::CFileAssociations(std::string dataHome, std::string configHome, std::string executable)
    : m_dataHome(std::move(dataHome)), m_configHome(std::move(configHome)),
      m_executable(std::move(executable)) {}

std::string CFileAssociations::DesktopEntryPath() const {
    return m_dataHome + "/applications/" + kDesktopId;
}
std::string CFileAssociations::MimeAppsPath() const {
    return m_configHome + "/mimeapps.list";
}
std::string CFileAssociations::MimePackagePath(const FileType& type) const {
    return m_dataHome + "/mime/packages/" + type.progId + ".xml";
}
std::string CFileAssociations::PreviousDefaultsPath() const {
    return m_configHome + "/Kelvane Software/previous-defaults.list";
}

// Errors from creating folders are ignored, because a missing folder makes Open fail and records
// the path anyway.
bool CFileAssociations::WriteText(const std::string& path, const std::string& text) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    platform::ReplacingFile file;
    if (!file.Open(path) || !file.Write(text.data(), text.size()) || !file.Commit()) {
        m_failures.push_back(path);
        return false;
    }
    return true;
}

void CFileAssociations::Remove(const std::string& path) {
    const int error = platform::RemoveFile(path);
    // A file that is already gone (ENOENT) counts as removed.
    if (error != 0 && error != ENOENT) {
        m_failures.push_back(path);
    }
}

// A program moved since it was associated reads as not associated, because the entry's Exec no
// longer holds its current path. An empty executable path always gives false.
bool CFileAssociations::IsAssociated(const FileType& type) const {
    const std::optional<std::string> value =
        CKeyFile::Load(MimeAppsPath()).Value(kDefaultsGroup, type.mimeType);
    const std::vector<std::string> handlers = SplitList(value.value_or(""));
    if (m_executable.empty() || handlers.empty() || handlers.front() != kDesktopId) {
        return false;
    }
    const std::optional<std::string> exec = CKeyFile::Load(DesktopEntryPath()).Value(kEntryGroup, "Exec");
    return exec && exec->find(ExecArgument(m_executable)) != std::string::npos;
}

bool CFileAssociations::HasVerb(const FileType& type) const {
    return Contains(ReadEntry().verbs, type.progId);
}

CFileAssociations::EntryState CFileAssociations::ReadEntry() const {
    const CKeyFile entry = CKeyFile::Load(DesktopEntryPath());
    EntryState state;
    state.mimeTypes = SplitList(entry.Value(kEntryGroup, "MimeType").value_or(""));
    state.verbs = SplitList(entry.Value(kEntryGroup, kVerbsKey).value_or(""));
    return state;
}

void CFileAssociations::WriteEntry(const EntryState& state) {
    // An entry with no types and no actions is deleted instead of being written empty.
    if (state.mimeTypes.empty() && state.verbs.empty()) {
        Remove(DesktopEntryPath());
        return;
    }
    const std::string program = ExecArgument(m_executable);
    std::string text = std::string("[") + kEntryGroup +
                       "]\nType=Application\nName=Dravelon\nComment=Read and write disk images\n"
                       "Icon=drive-harddisk\nCategories=System;\nTerminal=false\nExec=" +
                       program + " %f\nMimeType=" + JoinList(state.mimeTypes) + "\n";
    // The Actions line and the action group appear only when some type has the action; its Exec
    // passes /cfi /i and the file.
    if (!state.verbs.empty()) {
        text += std::string("Actions=") + kActionId + ";\n" + kVerbsKey + "=" + JoinList(state.verbs) +
                "\n\n[" + kActionGroup + "]\nName=Check Integrity of Image\nExec=" + program +
                " /cfi /i %f\n";
    }
    WriteText(DesktopEntryPath(), text);
}

void CFileAssociations::SetAssociation(const FileType& type, bool on) {
    EntryState state = ReadEntry();
    SetMember(state.mimeTypes, type.mimeType, on);

    CKeyFile apps = CKeyFile::Load(MimeAppsPath());
    CKeyFile previous = CKeyFile::Load(PreviousDefaultsPath());
    const std::optional<std::string> current = apps.Value(kDefaultsGroup, type.mimeType);
    // This is decided from the file as it was before any change, so both branches below see the
    // user's real prior state.
    const bool ours = current && !SplitList(*current).empty() && SplitList(*current).front() == kDesktopId;
    if (on) {
        // If the type's package cannot be written, nothing else is changed for this type.
        if (!WriteText(MimePackagePath(type), MimePackage(type))) {
            return;
        }
        WriteEntry(state);
        // The default is saved only when it is not already this program. So associating twice does
        // not overwrite the user's original with kDesktopId. A type without a default saves an
        // empty value.
        if (!ours) {
            // The default the user had, to give back when the type is let go.
            previous.SetValue(kPreviousGroup, type.mimeType, current.value_or(""));
            WriteText(PreviousDefaultsPath(), previous.Text());
        }
        apps.SetValue(kDefaultsGroup, type.mimeType, std::string(kDesktopId) + ";");
        WriteText(MimeAppsPath(), apps.Text());
        return;
    }
    // An empty saved default means there was none, so the key is removed instead of being set
    // empty. If the user has since chosen another program, mimeapps.list is left alone.
    if (ours) {
        const std::string before = previous.Value(kPreviousGroup, type.mimeType).value_or("");
        if (before.empty()) {
            apps.RemoveKey(kDefaultsGroup, type.mimeType);
        } else {
            apps.SetValue(kDefaultsGroup, type.mimeType, before);
        }
        WriteText(MimeAppsPath(), apps.Text());
    }
    // The saved default is dropped in either case, so an old value cannot come back on a later
    // release.
    if (previous.Value(kPreviousGroup, type.mimeType)) {
        previous.RemoveKey(kPreviousGroup, type.mimeType);
        WriteText(PreviousDefaultsPath(), previous.Text());
    }
    // The entry is updated without this type's MIME type, or removed when nothing is left, before
    // the type's package goes.
    WriteEntry(state);
    Remove(MimePackagePath(type));
}

void CFileAssociations::SetVerb(const FileType& type, bool on) {
    EntryState state = ReadEntry();
    // Only the desktop entry changes, and the action is kept or removed together with the entry's
    // other types.
    SetMember(state.verbs, type.progId, on);
    WriteEntry(state);
}

void CFileAssociations::NotifyShell() const {
    // Both caches are refreshed in the user's own data folder, under the same dataHome the files
    // were written to.
    RunTool("update-mime-database", m_dataHome + "/mime");
    RunTool("update-desktop-database", m_dataHome + "/applications");
}
