// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The stub's built-in files, carried in its executable (resources/skerrow).
extern const std::uint8_t kWelcomePicture[];
extern const std::size_t kWelcomePictureSize;
extern const std::uint8_t kAboutPicture[];
extern const std::size_t kAboutPictureSize;
extern const std::uint8_t kCompletedSound[];
extern const std::size_t kCompletedSoundSize;
extern const std::uint8_t kCancelledSound[];
extern const std::size_t kCancelledSoundSize;
