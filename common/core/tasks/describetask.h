// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/imagefile.h"
#include "core/tasks/taskfrontend.h"
#include "core/tasks/taskoutcome.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Which file gets which description.
struct DescribeRequest {
    std::string path;        // an IFU, IFC or EXE file
    std::string description; // the new description
    // The window's way: shown the file's current description once it has been
    // read, returns the new one, or nothing when the user cancels. When set,
    // `description` is not used.
    std::function<std::optional<std::string>(const std::string& current)> editDescription;
};

// Changing the description stored in an image file, start to end. Only the
// sections and the trailer are rewritten (the stub, the data and the pictures
// stay as they are); should the rewrite fail, the old sections and trailer are
// put back, so that the file stays readable. Success tells nothing.
class DescribeTask {
public:
    explicit DescribeTask(TaskFrontEnd frontEnd) : m_frontEnd(std::move(frontEnd)) {}

    // Runs the task once. Failed when the rewrite failed (the file has been put
    // back as far as possible, and the user told).
    TaskOutcome Run(const DescribeRequest& request);

private:
    bool KeepTail(const std::string& path);
    void RestoreTail(const std::string& path);

    TaskFrontEnd m_frontEnd;
    CImageFile m_image;
    std::uint64_t m_dataEnd = 0;
    std::vector<std::uint8_t> m_tail; // the file's bytes after its data region, as they were
};
