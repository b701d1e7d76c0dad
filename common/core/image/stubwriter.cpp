// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/image/stubwriter.h"

#include "platform/environment.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// The ELF flavour of the machine this program runs on; the stub is built for it too.
constexpr bool k64 = sizeof(void*) == 8;
using Ehdr = std::conditional_t<k64, Elf64_Ehdr, Elf32_Ehdr>;
using Phdr = std::conditional_t<k64, Elf64_Phdr, Elf32_Phdr>;
using Shdr = std::conditional_t<k64, Elf64_Shdr, Elf32_Shdr>;
// A candidate header must carry this build's class and byte order, so a 64-bit build only accepts
// a 64-bit stub and a 32-bit build only a 32-bit one.
constexpr unsigned char kElfClass = k64 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kElfData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#else
// On an architecture not listed, the machine field is not compared at all (PlausibleHeader tests
// kMachine < 0).
constexpr int kMachine = -1; // any
#endif

// The four ELF magic bytes, put together at run time from a volatile value. Kept
// as a constant, they would stand in this program's own code or data (an
// immediate operand, a string), where the search could find them.
std::array<std::uint8_t, 4> ElfMagic() {
    // Reading the volatile static forces a load at run time, so the four sums below cannot be
    // folded into constants when compiled.
    static volatile std::uint8_t base = 0x40;
    const std::uint8_t b = base;
    return {static_cast<std::uint8_t>(b + 0x3F), static_cast<std::uint8_t>(b + 0x05),
            static_cast<std::uint8_t>(b + 0x0C), static_cast<std::uint8_t>(b + 0x06)};
}

// The header at the start of `bytes`, when it is one this machine could run.
bool PlausibleHeader(std::span<const std::uint8_t> bytes, Ehdr& header) {
    // Too short to hold a header; this also keeps the memcmp and memcpy below from reading past
    // the span.
    if (bytes.size() < sizeof(Ehdr)) {
        return false;
    }
    const auto magic = ElfMagic();
    if (std::memcmp(bytes.data(), magic.data(), magic.size()) != 0) {
        return false;
    }
    // Copied out rather than read in place, because the span may start at any offset and the bytes
    // need not be aligned for Ehdr.
    std::memcpy(&header, bytes.data(), sizeof header);
    // Every test must hold: same class and byte order, current version, an executable or shared
    // object, this machine, and entry sizes equal to this build's structures, so later copies of
    // Phdr and Shdr at those strides match the file; the section entry size is only checked when
    // sections exist.
    return header.e_ident[EI_CLASS] == kElfClass && header.e_ident[EI_DATA] == kElfData &&
           header.e_ident[EI_VERSION] == EV_CURRENT &&
           (header.e_type == ET_EXEC || header.e_type == ET_DYN) &&
           (kMachine < 0 || header.e_machine == kMachine) && header.e_version == EV_CURRENT &&
           header.e_ehsize == sizeof(Ehdr) && header.e_phentsize == sizeof(Phdr) && header.e_phnum > 0 &&
           header.e_phoff >= sizeof(Ehdr) && (header.e_shnum == 0 || header.e_shentsize == sizeof(Shdr));
}

// Whether [offset, offset + count * size) lies inside `length` bytes.
bool TableFits(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t length) {
    std::uint64_t bytes = count * size; // both at most 16 bits wide
    // Checking offset <= length first lets bytes be compared with length - offset, which cannot
    // wrap, instead of computing offset + bytes; e.g. offset 64 and 7 entries of 56 bytes (392) in
    // 400 bytes: 392 > 336, so the table does not fit.
    return offset <= length && bytes <= length - offset;
}

} // namespace

std::optional<std::size_t> FindStubStart(std::span<const std::uint8_t> head) {
    // Only the first magic byte is scanned for with memchr; each hit is then checked as a whole
    // header, and a failed candidate resumes one byte further on.
    const std::uint8_t first = ElfMagic()[0];
    // Offsets before kStubSearchStart are never considered.
    std::size_t pos = kStubSearchStart;
    while (pos < head.size()) {
        const void* hit = std::memchr(head.data() + pos, first, head.size() - pos);
        if (!hit) {
            break;
        }
        // memchr gives a pointer; turning it back into an index lets the loop continue from the
        // hit.
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - head.data());
        Ehdr header;
        // subspan keeps everything after pos, so a candidate too near the end to hold a whole Ehdr
        // fails PlausibleHeader's size test.
        if (PlausibleHeader(head.subspan(pos), header)) {
            return pos;
        }
        ++pos;
    }
    // Either no further first byte was found or no candidate passed.
    return std::nullopt;
}

bool IsCompleteElf(std::span<const std::uint8_t> stub) {
    Ehdr header;
    if (!PlausibleHeader(stub, header)) {
        return false;
    }
    const std::uint64_t length = stub.size();
    // Section headers are only checked when there are any, since a file with no sections need not
    // give a usable e_shoff.
    if (!TableFits(header.e_phoff, header.e_phnum, sizeof(Phdr), length) ||
        (header.e_shnum > 0 && !TableFits(header.e_shoff, header.e_shnum, sizeof(Shdr), length))) {
        return false;
    }
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Phdr ph;
        // TableFits above proved that all e_phnum entries lie inside the span, so this copy stays
        // in bounds.
        std::memcpy(&ph, stub.data() + header.e_phoff + i * sizeof(Phdr), sizeof ph);
        // Only PT_LOAD segments are checked; p_offset is compared first so that length - p_offset
        // cannot wrap.
        if (ph.p_type == PT_LOAD && (ph.p_offset > length || ph.p_filesz > length - ph.p_offset)) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint64_t> ElfFileSize(std::span<const std::uint8_t> head) {
    Ehdr header;
    // Only the program header table has to be inside head; section headers are never read, only
    // counted from the ELF header, so head may be just the start of a longer file.
    if (!PlausibleHeader(head, header) ||
        !TableFits(header.e_phoff, header.e_phnum, sizeof(Phdr), head.size())) {
        return std::nullopt;
    }
    std::uint64_t size =
        std::max<std::uint64_t>(header.e_phoff + header.e_phnum * sizeof(Phdr), sizeof(Ehdr));
    if (header.e_shnum > 0) {
        size = std::max<std::uint64_t>(size, header.e_shoff + header.e_shnum * sizeof(Shdr));
    }
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Phdr ph;
        std::memcpy(&ph, head.data() + header.e_phoff + i * sizeof(Phdr), sizeof ph);
        if (ph.p_type == PT_LOAD) {
            // E.g. a PT_LOAD at offset 4096 with 8192 file bytes makes the size at least 12288.
            size = std::max<std::uint64_t>(size, ph.p_offset + ph.p_filesz);
        }
    }
    return size;
}

std::size_t SetStubExecutionLevel(std::span<std::uint8_t> stub, std::string_view level) {
    // A record is the marker followed by a fixed-size field; the search stops where a whole record
    // no longer fits.
    const std::size_t recordSize = kExecutionLevelMarker.size() + kExecutionLevelFieldSize;
    // The new name must be strictly shorter than the field so at least one zero byte follows it; a
    // stub shorter than one record also keeps end below from falling before begin.
    if (level.size() >= kExecutionLevelFieldSize || stub.size() < recordSize) {
        return 0;
    }
    // A field counts only if it holds one of the three known names followed by zeros to its end,
    // so a marker occurring by chance with other bytes after it is left untouched.
    auto isField = [](const std::uint8_t* field) {
        for (std::int32_t l : {kAsInvoker, kHighestAvailable, kRequireAdministrator}) {
            std::string_view name = ExecutionLevelName(l);
            if (std::memcmp(field, name.data(), name.size()) == 0 &&
                std::all_of(field + name.size(), field + kExecutionLevelFieldSize,
                            [](std::uint8_t b) { return b == 0; })) {
                return true;
            }
        }
        return false;
    };
    std::size_t found = 0;
    auto it = stub.begin();
    // One past the last position where marker and field still fit: stub.size() - recordSize + 1
    // possible starts.
    const auto end = stub.end() - static_cast<std::ptrdiff_t>(recordSize) + 1;
    while ((it = std::search(it, end, kExecutionLevelMarker.begin(), kExecutionLevelMarker.end())) != end) {
        std::uint8_t* field = &*it + kExecutionLevelMarker.size();
        if (isField(field)) {
            // Zeroing the whole field first means a shorter name written over a longer one leaves
            // none of the old bytes behind.
            std::memset(field, 0, kExecutionLevelFieldSize);
            std::memcpy(field, level.data(), level.size());
            ++found;
        }
        // Moving on by one byte means overlapping markers are still found.
        ++it;
    }
    return found;
}

int WriteStub(platform::File& image, const std::string& imagePath, const std::string& programPath,
              std::int32_t executionLevel, FileRegion& stub, CErrorInfo& error) {
    // An empty programPath means the running program's own executable.
    std::string program = programPath;
    if (program.empty()) {
        program = platform::ExecutablePath();
        if (program.empty()) {
            error.SetError(0, Msg::ExecutablePathFailed);
            return -1;
        }
    }
    platform::File source;
    if (!source.Open(program, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
        error.SetError(static_cast<std::uint32_t>(source.LastError()), Msg::OpenFailed, program);
        return -2;
    }
    source.AdviseSequential();

    // Search the first bytes of the program for the stub's header, then read the
    // stub from there: at most the same number of bytes, and it must end with the
    // file (a longer one would be cut and could not run).
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kStubSearchLimit + 1]);
    if (!buffer) {
        error.SetError(ENOMEM, Msg::ReadFromFailed, program);
        return -3;
    }
    // Only the bytes actually read are searched, so a program shorter than kStubSearchLimit is
    // handled.
    std::int64_t got = source.ReadAt(0, buffer.get(), kStubSearchLimit);
    if (got < 0) {
        error.SetError(static_cast<std::uint32_t>(source.LastError()), Msg::ReadFromFailed, program);
        return -3;
    }
    auto start = FindStubStart({buffer.get(), static_cast<std::size_t>(got)});
    if (!start) {
        error.SetError(0, Msg::StubNotFound, program);
        return -4;
    }
    // The extra byte lets the check below tell a stub of exactly kStubSearchLimit bytes from a
    // longer one.
    got = source.ReadAt(*start, buffer.get(), kStubSearchLimit + 1);
    if (got < 0) {
        error.SetError(static_cast<std::uint32_t>(source.LastError()), Msg::ReadFromFailed, program);
        return -3;
    }
    std::span<std::uint8_t> bytes(buffer.get(), static_cast<std::size_t>(got));
    // IsCompleteElf also fails when the program's file ends before the stub's tables or loaded
    // segments do.
    if (bytes.size() > kStubSearchLimit || !IsCompleteElf(bytes)) {
        error.SetError(0, Msg::StubNotFound, program);
        return -4;
    }
    // A failed close is an error of its own (-5), even after every byte was read.
    if (!source.Close()) {
        error.SetError(static_cast<std::uint32_t>(source.LastError()), Msg::CloseFailed, program);
        return -5;
    }

    // The level is set in the copy before it is written; the field keeps its size,
    // so the stub's length is the same for every level.
    if (executionLevel == kHighestAvailable || executionLevel == kRequireAdministrator) {
        if (SetStubExecutionLevel(bytes, ExecutionLevelName(executionLevel)) == 0) {
            error.SetError(0, Msg::WriteToFailed, imagePath);
            return -7;
        }
    }
    // The stub is appended at the current end of image, and that offset becomes stub.start.
    std::int64_t at = image.SeekToEnd() ? image.Position() : -1;
    if (at < 0) {
        error.SetError(static_cast<std::uint32_t>(image.LastError()), Msg::SetFilePointerFailed, imagePath);
        return -6;
    }
    if (!image.Write(bytes.data(), bytes.size())) {
        error.SetError(static_cast<std::uint32_t>(image.LastError()), Msg::WriteToFailed, imagePath);
        return -6;
    }
    // The region is [start, end): a 40000-byte stub written at offset 1000 gives start 1000 and
    // end 41000.
    stub.start = static_cast<std::uint64_t>(at);
    stub.end = stub.start + bytes.size();
    return 0;
}
