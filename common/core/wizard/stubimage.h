// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/selfexesettings.h"

#include <string>

class CImageFile;
struct EnvironmentFacts;

// What the stub found in its own executable at start-up.
enum class StubImageStatus {
    Ready,   // the image, its facts and the wizard settings are read
    Alone,   // the file is the stub executable and nothing more
    Failed,  // the trailer, a section or a picture cannot be read
    Refused, // the wizard settings refuse the running system
};

struct StubImageResult {
    StubImageStatus status = StubImageStatus::Failed;
    // For everything but Ready: the text to show before the stub ends.
    std::string message;
};

// Reads the stub's own executable `path` as a self-extracting image file, into
// `image`: the trailer, the drive, partition and file sections, the wizard
// settings with their pictures (the built-in ones where the file embeds none),
// and checks the settings' operating-system refusal against `facts`. The file is
// read as a self-extracting image whatever it is called. Nothing is written.
StubImageResult OpenStubImage(const std::string& path, const EnvironmentFacts& facts,
                              const BuiltInPictures* builtIn, CImageFile& image);

// A stub with settings but without image data: the settings editor's preview.
// It shows every page and never writes.
bool IsPreviewImage(const CImageFile& image);
