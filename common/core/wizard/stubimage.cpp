// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wizard/stubimage.h"

#include "core/environment/environmentfacts.h"
#include "core/frontend/uitext.h"
#include "core/image/imagefile.h"
#include "core/image/stubwriter.h"
#include "core/wizard/stubmessages.h"
#include "platform/file.h"

#include <array>

namespace {

// Whether the file at `path` is exactly one ELF executable: the stub run on its
// own, not as the front of a self-extracting image file.
bool IsBareExecutable(const std::string& path) {
    platform::File file;
    if (!file.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        return false;
    }
    std::array<std::uint8_t, 65536> head{};
    const std::int64_t got = file.ReadAt(0, head.data(), head.size());
    const std::int64_t size = file.Size();
    if (got <= 0 || size < 0) {
        return false;
    }
    const auto elfSize = ElfFileSize({head.data(), static_cast<std::size_t>(got)});
    return elfSize && *elfSize == static_cast<std::uint64_t>(size);
}

StubImageResult Failure(StubImageStatus status, std::string message) {
    return {status, std::move(message)};
}

} // namespace

StubImageResult OpenStubImage(const std::string& path, const EnvironmentFacts& facts,
                              const BuiltInPictures* builtIn, CImageFile& image) {
    if (path.empty()) {
        return Failure(StubImageStatus::Failed, UiText(Msg::ExecutablePathFailed));
    }
    image.SetFileName(path, kImageSelfExtracting);
    image.Settings().SetBuiltInPictures(builtIn);
    if (image.OpenFile(platform::File::ReadAccess) != 0) {
        return Failure(StubImageStatus::Failed, image.Error().Text);
    }
    if (image.ReadInfo() != 0) {
        std::string text = image.Error().Text;
        image.CloseFile();
        if (IsBareExecutable(path)) {
            return Failure(StubImageStatus::Alone, UiTextNumber(kMsgStubAlone, path));
        }
        return Failure(StubImageStatus::Failed, std::move(text));
    }
    if (image.CloseFile() != 0) {
        return Failure(StubImageStatus::Failed, image.Error().Text);
    }
    // A trailer of another kind at the end of a program: an image file was
    // appended to it by hand, without the settings the wizard needs.
    if (image.Kind() != kImageSelfExtracting) {
        return Failure(StubImageStatus::Failed, UiTextNumber(kMsgStubNotAnImage, path));
    }
    if (image.Settings().RefusesToRun(facts.OsClass)) {
        return Failure(StubImageStatus::Refused, UiTextNumber(kMsgOsRefused));
    }
    return {StubImageStatus::Ready, {}};
}

bool IsPreviewImage(const CImageFile& image) {
    return image.FileInfo().UncompressedSize == 0;
}
