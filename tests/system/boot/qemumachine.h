// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "childprocess.h"

#include <chrono>
#include <optional>
#include <string>

// One qemu PC booting a disk image, with no display: the BIOS mirrors the
// text screen to the first serial port (SeaBIOS "sercon"), and keys typed on
// that port reach INT 16h. A stand-in system file reports over the second
// port (a file, apart from the screen, whose output the BIOS may flush at any
// time) and ends the machine through the isa-debug-exit device.
class QemuMachine {
public:
    // The exit status qemu gives when a stand-in ends it (value 10h).
    static constexpr int kStandInExit = 33;

    struct Geometry {
        unsigned cylinders;
        unsigned heads;
        unsigned sectors;
    };

    struct Options {
        std::string image;                // raw disk image, first hard disk
        std::string optionRom;            // an option ROM for the BIOS, or empty
        std::optional<Geometry> geometry; // BIOS geometry without translation
        std::string accelerator = "tcg";  // "kvm" or "tcg"
    };

    // Starts qemu; its files go to `workDir`. False with `error` on failure.
    bool Start(const Options& options, const std::string& workDir, std::string& error);

    // Reads the serial port until `text` has appeared `times` times in the
    // screen text; false when the time is up first or qemu ended.
    bool WaitForText(const std::string& text, int times, std::chrono::seconds timeout);

    // Waits for qemu to end by itself: its exit status, or nothing on timeout.
    std::optional<int> WaitForExit(std::chrono::seconds timeout);

    // Types a key on the serial console.
    bool PressKey();

    // What came over the first serial port so far, terminal escapes removed.
    std::string Screen() const;

    // What came over the second serial port.
    std::string Report() const;

    // qemu's own complaints, for failure messages.
    std::string Log() const;

    // "kvm" when /dev/kvm can be opened and a probe boot of `probeImage` (a disk
    // whose boot sector ends qemu with kStandInExit) succeeds under KVM within a
    // few seconds; "tcg" otherwise. The answer is kept in `cacheFile` for the
    // running kernel (its boot id), so each test process need not probe again.
    static std::string Accelerator(const std::string& probeImage, const std::string& workDir,
                                   const std::string& cacheFile);

private:
    ChildProcess m_qemu;
    std::string m_output;
    std::string m_logPath;
    std::string m_reportPath;
};
