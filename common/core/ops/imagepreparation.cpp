// SPDX-License-Identifier: GPL-3.0-or-later
// The checks before the operations on image files alone (convert, check,
// change description), the description change itself, and the texts shown
// after a read.
#include "core/ops/preparation.h"

#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "core/image/imagefile.h"
#include "core/settings/settings.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <vector>

namespace {

void Tell(UserInterface& ui, const std::string& text) {
    ui.ShowMessage(text, MessageIcon::None);
}

// Opens a container file and reads its facts; shows the failure and leaves the
// file closed when that fails.
bool OpenContainer(UserInterface& ui, const std::string& path, unsigned access, CImageFile& image) {
    image.SetFileName(path);
    if (image.Kind() == kImageRaw) {
        Tell(ui, UiText(Msg::OnlyContainerFiles));
        return false;
    }
    if (image.OpenFile(access) != 0 || image.ReadInfo() != 0) {
        const std::string text = image.Error().Text;
        image.CloseFile();
        Tell(ui, text);
        return false;
    }
    return true;
}

// Reads `length` bytes at `offset` of the file at `path`.
bool ReadRegion(const std::string& path, std::uint64_t offset, std::uint64_t length,
                std::vector<std::uint8_t>& bytes, CErrorInfo& error) {
    platform::File file;
    bytes.resize(static_cast<std::size_t>(length));
    if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting) ||
        file.ReadAt(offset, bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size())) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::ReadFromFailed, path);
        return false;
    }
    return true;
}

// Puts `tail` back at `offset` as the end of the file.
bool RestoreTail(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& tail,
                 CErrorInfo& error) {
    platform::File file;
    if (!file.Open(path, platform::File::WriteAccess, platform::File::Disposition::OpenExisting) ||
        !file.Truncate(offset) || !file.WriteAt(offset, tail.data(), tail.size()) || !file.Sync()) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::WriteToFailed, path);
        return false;
    }
    if (!file.Close()) {
        error.SetError(static_cast<std::uint32_t>(file.LastError()), Msg::CloseFailed, path);
        return false;
    }
    return true;
}

} // namespace

bool ReadSourceImage(UserInterface& ui, const std::string& path, CImageFile& image) {
    if (!OpenContainer(ui, path, platform::File::ReadAccess, image)) {
        return false;
    }
    if (image.CloseFile() != 0) {
        Tell(ui, image.Error().Text);
        return false;
    }
    // Exactly the sectors the data region holds: the used ones when it holds no
    // more than those.
    DriveInfo& info = image.Info();
    info.IgnoreUnusedSpace = image.FileInfo().UncompressedSize <= info.SECTORSUSED * info.BYTESPERSEC ? 1 : 0;
    return true;
}

bool PrepareConvert(UserInterface& ui, const CSettings& settings, const std::string& sourcePath,
                    const std::string& destinationPath, const std::optional<std::string>& settingsFile,
                    CImageFile& source, CImageFile& destination) {
    if (!ReadSourceImage(ui, sourcePath, source)) {
        return false;
    }
    // Writing the destination first empties it: were it the source under
    // another name, the source would be gone.
    if (destinationPath == sourcePath || platform::SameFile(destinationPath, sourcePath)) {
        Tell(ui, UiText(Msg::SameInOutFile));
        return false;
    }
    if (!CheckImageToCreate(ui, destinationPath, false)) {
        return false;
    }
    destination.SetFileName(destinationPath);
    destination.SetCompressionMethod(static_cast<std::int32_t>(settings.CompressionMethod));
    if (settingsFile && !LoadWizardSettings(ui, destination, *settingsFile)) {
        return false;
    }
    return true;
}

bool ChangeImageDescription(UserInterface& ui, const std::string& path, const std::string& description) {
    CImageFile image;
    if (!OpenContainer(ui, path, platform::File::ReadAccess | platform::File::WriteAccess, image)) {
        return false;
    }
    // The sections and the trailer are rewritten in place after the data
    // region. Their old bytes are kept first: should the rewrite fail (a full
    // disk, a new description too long for the room left), they go back, and
    // the file stays as readable as it was.
    const std::uint64_t dataEnd = image.Trailer().Data.end;
    std::vector<std::uint8_t> tail;
    CErrorInfo keepError;
    std::int64_t size = -1;
    {
        platform::File probe;
        if (probe.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
            size = probe.Size();
        }
    }
    if (size < static_cast<std::int64_t>(dataEnd) ||
        !ReadRegion(path, dataEnd, static_cast<std::uint64_t>(size) - dataEnd, tail, keepError)) {
        image.CloseFile();
        if (keepError.Text.empty()) {
            keepError.SetError(0, Msg::ReadFromFailed, path);
        }
        Tell(ui, keepError.Text);
        return false;
    }

    image.FileInfo().Description = description;
    if (image.TruncateForRewrite() == 0 && image.WriteInfo() == 0 && image.CloseFile() == 0) {
        return true;
    }
    const CErrorInfo failure = image.Error();
    image.CloseFile();
    CErrorInfo restoreError;
    if (RestoreTail(path, dataEnd, tail, restoreError)) {
        Tell(ui, UiText(Msg::DescriptionKept, failure.Text));
    } else {
        Tell(ui, UiText(Msg::DescriptionNotRestored, failure.Text, restoreError.Text));
    }
    return false;
}

std::string BadSectorsReport(const CImageFile& image) {
    const DriveInfo& info = image.Info();
    const CValueFormatter plain; // the list never uses the floppy form
    std::vector<std::uint64_t> sectors = image.BadSectors();
    std::sort(sectors.begin(), sectors.end());
    const std::uint64_t processed = SectorsToProcess(info);
    const double percent =
        processed == 0 ? 0.0 : static_cast<double>(sectors.size()) * 100.0 / static_cast<double>(processed);
    std::string text = UiText(Msg::BadSectorsTitle) + "\n";
    text += UiText(Msg::BadSectorsSummary, CValueFormatter::Grouped(sectors.size()),
                   plain.Size(sectors.size() * info.BYTESPERSEC), CValueFormatter::Grouped(processed),
                   info.Formatter.Size(processed * info.BYTESPERSEC), CValueFormatter::Percent(percent)) +
            "\n";
    text += UiText(Msg::BadSectorsColumns);
    for (std::uint64_t sector : sectors) {
        const std::uint64_t offset = (sector - 1) * info.BYTESPERSEC;
        text += '\n';
        text += CValueFormatter::Grouped(sector);
        text += '\t';
        text += UiText(Msg::BadSectorOffset, plain.Size(offset), CValueFormatter::ByteCount(offset));
    }
    return text;
}
