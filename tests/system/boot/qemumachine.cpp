// SPDX-License-Identifier: GPL-3.0-or-later
#include "qemumachine.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace {

// Runs a headless qemu-system-i386 PC that boots a raw disk image and drives it through a
// ChildProcess. Start writes the serial-console port file, builds the command line and records
// where the log and report go, so Log and Report make sense only after it. WaitForText,
// WaitForExit and PressKey all use the same child, and what is read piles up in m_output, from
// which Screen strips escapes on each call. Accelerator picks kvm or tcg once per process, using a
// cache file keyed by boot id.
constexpr const char* kQemu = "qemu-system-i386";

std::size_t Count(const std::string& haystack, const std::string& needle) {
    std::size_t n = 0;
    // Each search resumes one past the last hit, so overlapping matches count: "aa" in "aaa"
    // counts 2.
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

std::string ReadText(const std::string& path) {
    // A missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool QemuMachine::Start(const Options& options, const std::string& workDir, std::string& error) {
    // SeaBIOS takes the I/O port of its serial console from this file (2 bytes).
    const std::string portFile = workDir + "/sercon-port";
    {
        std::ofstream port(portFile, std::ios::binary | std::ios::trunc);
        // Low byte first: 0xF8 then 0x03 read as a 16-bit value gives 0x03F8.
        port.put(static_cast<char>(0xF8)).put(0x03); // COM1, 3F8h
        if (!port) {
            error = "cannot write " + portFile;
            return false;
        }
    }
    std::string device = "ide-hd,drive=disk0";
    // With a geometry the BIOS gets explicit CHS with no translation; the boot test's 65536
    // sectors, 16 heads and 32 sectors give 128 cylinders.
    if (options.geometry) {
        device += ",cyls=" + std::to_string(options.geometry->cylinders) +
                  ",heads=" + std::to_string(options.geometry->heads) +
                  ",secs=" + std::to_string(options.geometry->sectors) + ",bios-chs-trans=none";
    }
    std::vector<std::string> argv = {kQemu, "-machine", "pc", "-accel", options.accelerator, "-m", "16"};
    const std::vector<std::string> more = {
        "-nodefaults", "-vga", "none", "-display", "none", "-no-reboot", "-monitor", "none",
        // The screen and the keyboard on COM1, the stand-in's report on COM2.
        "-serial", "stdio", "-serial", "file:" + workDir + "/report.txt", "-fw_cfg",
        "name=etc/sercon-port,file=" + portFile, "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
        "-drive", "file=" + options.image + ",format=raw,if=none,id=disk0", "-device", device};
    argv.insert(argv.end(), more.begin(), more.end());
    if (!options.optionRom.empty()) {
        argv.insert(argv.end(), {"-option-rom", options.optionRom});
    }
    // Recorded even when the start fails, so Log can still show what qemu wrote.
    m_logPath = workDir + "/qemu.log";
    m_reportPath = workDir + "/report.txt";
    return m_qemu.Start(argv, m_logPath, error);
}

bool QemuMachine::WaitForText(const std::string& text, int times, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Counts over the whole screen each time, since Screen rebuilds it from all output.
    while (Count(Screen(), text) < static_cast<std::size_t>(times)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Read returns false once qemu's stdout is closed; the last count then decides.
        if (!m_qemu.Read(m_output, std::chrono::milliseconds(50))) {
            return Count(Screen(), text) >= static_cast<std::size_t>(times);
        }
    }
    return true;
}

std::optional<int> QemuMachine::WaitForExit(std::chrono::seconds timeout) {
    return m_qemu.Wait(timeout, m_output);
}

bool QemuMachine::PressKey() {
    return m_qemu.Write("x");
}

std::string QemuMachine::Screen() const {
    // Drop the BIOS's terminal control: ESC c, and ESC [ parameters letter.
    std::string screen;
    for (std::size_t i = 0; i < m_output.size(); ++i) {
        if (m_output[i] != '\x1b') {
            screen += m_output[i];
            continue;
        }
        // ESC [ 2 J: skips ESC and '[', then the parameters up to the letter, and the for loop's
        // ++i drops the letter.
        if (i + 1 < m_output.size() && m_output[i + 1] == '[') {
            i += 2;
            while (i < m_output.size() && !std::isalpha(static_cast<unsigned char>(m_output[i]))) {
                ++i;
            }
        } else {
            // Any other escape drops ESC and the one character after it, as in ESC c.
            ++i;
        }
    }
    return screen;
}

std::string QemuMachine::Log() const {
    return ReadText(m_logPath);
}

std::string QemuMachine::Report() const {
    return ReadText(m_reportPath);
}

std::string QemuMachine::Accelerator(const std::string& probeImage, const std::string& workDir,
                                     const std::string& cacheFile) {
    // Static: the probe runs at most once per process, and later calls return the first answer
    // whatever their arguments.
    static std::once_flag once;
    static std::string accelerator = "tcg";
    std::call_once(once, [&] {
        const int kvm = open("/dev/kvm", O_RDWR | O_CLOEXEC);
        // Without /dev/kvm the answer stays tcg and the cache file is not touched.
        if (kvm < 0) {
            return;
        }
        close(kvm);
        std::string bootId = ReadText("/proc/sys/kernel/random/boot_id");
        while (!bootId.empty() && std::isspace(static_cast<unsigned char>(bootId.back()))) {
            bootId.pop_back();
        }
        const std::string cached = ReadText(cacheFile);
        // The cache holds "bootid accelerator"; a line from an earlier boot does not match and a
        // new probe runs.
        if (!bootId.empty() && cached.rfind(bootId + " ", 0) == 0) {
            // Any text other than exactly "kvm" counts as tcg.
            accelerator = cached.substr(bootId.size() + 1) == "kvm" ? "kvm" : "tcg";
            return;
        }
        QemuMachine probe;
        Options options;
        options.image = probeImage;
        options.accelerator = "kvm";
        std::string error;
        // The probe passes only if qemu exits with kStandInExit within 5 s; otherwise tcg stays,
        // and destroying the probe kills a qemu still running.
        if (probe.Start(options, workDir, error) &&
            probe.WaitForExit(std::chrono::seconds(5)) == kStandInExit) {
            accelerator = "kvm";
        }
        // Written whole under a private name, then renamed: parallel tests
        // never read half of it.
        const std::string temporary = cacheFile + "." + std::to_string(getpid());
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << bootId << ' ' << accelerator;
        }
        std::rename(temporary.c_str(), cacheFile.c_str());
    });
    return accelerator;
}
