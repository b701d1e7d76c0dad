// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Played drives, a controllable worker context and outside checks for the tests
// of the imaging operations.

#include "core/drive/diskdrive.h"
#include "core/image/imagefile.h"
#include "core/ops/operation.h"
#include "core/settings/settings.h"
#include "core/tasks/operationrun.h"
#include "platform/testing/testdevicesystem.h"
#include "support/diskimage.h"
#include "support/fakeoperation.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The worker's side of the runner, run on the test's own thread: records the
// events, answers from `options`, and lets a test request cancel at a chosen
// moment from `onPost` (called on whichever thread posts).
class TestContext : public OperationContext {
public:
    OperationOptions options;
    RecordingUi ui;
    std::function<void(ProgressEvent, std::uint32_t)> onPost;
    std::atomic<bool> cancel{false};

    void Post(ProgressEvent event, std::uint32_t phase) override {
        {
            std::lock_guard lock(m_mutex);
            m_posts.emplace_back(event, phase);
        }
        if (onPost) {
            onPost(event, phase);
        }
    }
    bool CancelRequested() const override { return cancel.load(); }
    const OperationOptions& Options() const override { return options; }
    UserInterface& Ui() override { return ui; }

    std::vector<std::pair<ProgressEvent, std::uint32_t>> Posts() {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }
    int Count(ProgressEvent event, std::uint32_t phase = 0) {
        int n = 0;
        for (const auto& post : Posts()) {
            n += post.first == event && post.second == phase ? 1 : 0;
        }
        return n;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<ProgressEvent, std::uint32_t>> m_posts;
};

// How a task has its operation run in a test: the worker on `context`, on the
// test's own thread, with the options the task gives; the objects closed after
// a failure, and the result as the runner would give it. The worker's return
// value goes to `status` when given.
inline OperationRun RunOn(TestContext& context, int* status = nullptr) {
    return [&context, status](Operation& operation, const OperationOptions& options) {
        context.options = options;
        const int rc = operation.Run(context);
        if (status) {
            *status = rc;
        }
        if (rc != 0) {
            operation.CloseAfterFailure();
            return OperationResult::Failed;
        }
        return context.cancel.load() ? OperationResult::Cancelled : OperationResult::Completed;
    };
}

// A played disk: `sectors` sectors of the pattern with one partition (type 0x0C)
// over sectors 63 to `usedEnd` - 1, so that its used sectors end at `usedEnd`.
struct PlayedDisk {
    std::string path;
    DiskImage image;

    PlayedDisk(const std::string& file, std::uint64_t sectors, std::uint32_t usedEnd)
        : path(file), image(sectors) {
        image.Pattern(0, sectors);
        std::fill(image.Sector(0), image.Sector(0) + 512, 0);
        image.Entry(0, 0, 0x80, 0x0C, 63, usedEnd - 63);
        image.Save(path);
    }
};

class OpsFixture : public ::testing::Test {
protected:
    TempDir m_dir;
    platform::TestDeviceSystem m_system;
    CSettings m_settings;

    // Adds /dev/<name> with one partition <name>1 over sectors 63 to usedEnd - 1.
    platform::TestDeviceSystem::Device& AddDisk(const std::string& name, std::uint64_t sectors,
                                                std::uint32_t usedEnd = 2048) {
        PlayedDisk disk(m_dir.File(name + ".disk"), sectors, usedEnd);
        auto& device = m_system.AddDisk(name, disk.path);
        m_system.AddPartition(name, name + "1", 63, usedEnd - 63);
        return device;
    }
    // Adds the floppy drive /dev/fd0 with a 1.44 MB disk of the pattern.
    platform::TestDeviceSystem::Device& AddFloppy(const std::string& file = "floppy.disk") {
        DiskImage disk(2880);
        disk.Pattern(0, 2880);
        disk.Save(m_dir.File(file));
        auto& device = m_system.AddDisk("fd0", m_dir.File(file));
        device.floppy = platform::FloppyParameters{2880, 18, 2, 80, 0, 0x1B, 0, 0xDF, 0x6C};
        return device;
    }

    CDiskDrive Physical(const std::string& path) {
        CDiskDrive drive(m_system);
        EXPECT_EQ(drive.InitPhysical(path), 0) << drive.Error().Text;
        EXPECT_EQ(drive.Refresh(), 0) << drive.Error().Text;
        return drive;
    }
    CDiskDrive Logical(const std::string& path) {
        CDiskDrive drive(m_system);
        EXPECT_EQ(drive.InitLogical(path), 0) << drive.Error().Text;
        EXPECT_EQ(drive.Refresh(), 0) << drive.Error().Text;
        return drive;
    }

    Bytes DeviceBytes(const std::string& name) { return ReadWholeFile(m_system.Get(name).file); }
};

// bytes[start, end).
inline Bytes Part(const Bytes& bytes, std::uint64_t start, std::uint64_t end) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// The data region of an image file, decoded by the image file object.
inline Bytes ImageData(const std::string& path) {
    CImageFile image;
    image.SetFileName(path);
    Bytes data;
    if (image.OpenFile(platform::File::ReadAccess) != 0 || image.ReadInfo() != 0 ||
        image.BeginRead(nullptr) != 0) {
        ADD_FAILURE() << image.Error().Text;
        return data;
    }
    const DriveInfo& info = image.Info();
    data.resize(SectorsToProcess(info) * info.BYTESPERSEC);
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t got = 0;
        if (image.ReadBlock(data.data() + at, data.size() - at, got) != 0 || got == 0) {
            ADD_FAILURE() << image.Error().Text;
            break;
        }
        at += got;
    }
    image.CloseFile();
    return data;
}

// The facts of an image file.
inline bool ReadFacts(const std::string& path, CImageFile& image) {
    image.SetFileName(path);
    const bool ok = image.OpenFile(platform::File::ReadAccess) == 0 && image.ReadInfo() == 0;
    EXPECT_TRUE(ok) << image.Error().Text;
    image.CloseFile();
    return ok;
}
