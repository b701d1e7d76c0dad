// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/devicesystem.h"

#include <atomic>
#include <cerrno>
#include <memory>

// A device layer in front of another whose devices disappear after a number of
// reads, as an unplugged stick does: from then on reads deliver nothing and the
// device says it is gone. The count is shared by every device opened after Arm,
// and safe to use from the threads of a transfer.
class VanishingDeviceSystem final : public platform::DeviceSystem {
public:
    // Holds the inner layer by reference: it must outlive this object.
    explicit VanishingDeviceSystem(platform::DeviceSystem& inner) : m_inner(inner) {}

    // Read by Arm only, so it has to be set before Arm is called.
    int readsBeforeGone = 1;

    // From now on, opened devices count their reads.
    void Arm() {
        // The count is stored before the flag, so a read that sees armed set also sees the new
        // count; both are sequentially consistent atomics.
        m_state->left = readsBeforeGone;
        m_state->armed = true;
    }
    // Counts each read attempted while armed, refused ones included.
    int Reads() const { return m_state->reads.load(); }

    int ListBlockDevices(std::vector<platform::BlockDeviceFacts>& devices) override {
        return m_inner.ListBlockDevices(devices);
    }
    int Describe(const std::string& path, platform::BlockDeviceFacts& facts) override {
        return m_inner.Describe(path, facts);
    }
    bool MayRead(const std::string& path) override { return m_inner.MayRead(path); }
    // Every device the inner layer opens is wrapped and shares m_state, whether it was opened
    // before or after Arm; on failure the inner result is returned and device is left untouched.
    int Open(const std::string& path, unsigned access,
             std::unique_ptr<platform::BlockDevice>& device) override {
        std::unique_ptr<platform::BlockDevice> inner;
        int rc = m_inner.Open(path, access, inner);
        if (rc == 0) {
            device = std::make_unique<Device>(std::move(inner), m_state);
        }
        return rc;
    }
    int ProbeVolume(const std::string& path, platform::VolumeFacts& facts) override {
        return m_inner.ProbeVolume(path, facts);
    }
    int MountPoints(const std::string& path, std::vector<std::string>& mountPoints) override {
        return m_inner.MountPoints(path, mountPoints);
    }
    int Unmount(const std::string& mountPoint) override { return m_inner.Unmount(mountPoint); }
    int FreeSpace(const std::string& mountPoint, std::uint64_t& bytes) override {
        return m_inner.FreeSpace(mountPoint, bytes);
    }

protected:
    // Calls the inner layer's public IsProtected, because its protected IsSystemDevice cannot be
    // called through a reference to another object.
    bool IsSystemDevice(const std::string& path) override { return m_inner.IsProtected(path); }

private:
    struct State {
        std::atomic<bool> armed{false};
        std::atomic<int> left{0};
        std::atomic<int> reads{0};
        // Gone once armed and the count is used up; left goes below zero after that and still
        // counts as gone.
        bool Gone() const { return armed.load() && left.load() <= 0; }
        // Counts a read; false when the device is gone before it.
        bool Take() {
            if (!armed.load()) {
                return true;
            }
            // Counted before the check, so a refused read is counted too.
            ++reads;
            // fetch_sub returns the value before it: with left at 3, the first three reads see 3,
            // 2 and 1 and pass; the fourth sees 0 and is refused.
            return left.fetch_sub(1) > 0;
        }
    };

    class Device final : public platform::BlockDevice {
    public:
        Device(std::unique_ptr<platform::BlockDevice> inner, std::shared_ptr<State> state)
            : m_device(std::move(inner)), m_state(std::move(state)) {}
        int Read(void* buffer, std::size_t size, std::size_t& done) override {
            done = 0;
            // A refused read reports success with 0 bytes, so the caller can tell it from a true
            // end of the device only by asking StillPresent.
            return m_state->Take() ? m_device->Read(buffer, size, done) : 0;
        }
        int ReadDirect(void* buffer, std::size_t size, std::size_t& done) override {
            done = 0;
            return m_state->Take() ? m_device->ReadDirect(buffer, size, done) : 0;
        }
        int Write(const void* buffer, std::size_t size) override {
            // Writes are not counted; they fail with EIO only once the count is used up.
            return m_state->Gone() ? EIO : m_device->Write(buffer, size);
        }
        // Positioned reads bypass the count entirely and still reach the inner device after it is
        // gone.
        int ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
            return m_device->ReadAt(offset, buffer, size, done);
        }
        int WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
            return m_device->WriteAt(offset, buffer, size);
        }
        int Seek(std::uint64_t offset) override { return m_device->Seek(offset); }
        int Skip(std::uint64_t bytes) override { return m_device->Skip(bytes); }
        std::uint64_t Position() const override { return m_device->Position(); }
        int Flush() override { return m_device->Flush(); }
        int Close() override { return m_device->Close(); }
        int Size(std::uint64_t& bytes) override { return m_device->Size(bytes); }
        int LogicalSectorSize(std::uint32_t& bytes) override { return m_device->LogicalSectorSize(bytes); }
        int RereadPartitions() override { return m_device->RereadPartitions(); }
        int Lock() override { return m_device->Lock(); }
        int Unlock() override { return m_device->Unlock(); }
        bool NoMedium() const override { return m_device->NoMedium(); }
        // False once the count is used up, whatever the inner device says.
        bool StillPresent() const override { return !m_state->Gone() && m_device->StillPresent(); }
        int FloppyGetParameters(platform::FloppyParameters& parameters) override {
            return m_device->FloppyGetParameters(parameters);
        }
        int FloppyFormatRaw(const platform::FloppyFormatCommand& command) override {
            return m_device->FloppyFormatRaw(command);
        }
        int FloppyFormatByDriver(const platform::FloppyParameters& parameters, std::uint32_t cylinder,
                                 std::uint32_t head) override {
            return m_device->FloppyFormatByDriver(parameters, cylinder, head);
        }

    private:
        std::unique_ptr<platform::BlockDevice> m_device;
        std::shared_ptr<State> m_state;
    };

    platform::DeviceSystem& m_inner;
    // One State per layer, held by shared_ptr so that devices still open keep it alive after the
    // layer goes.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
