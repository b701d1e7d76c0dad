// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/crc32.h"
#include "core/download/filedecodedstream.h"

#include <memory>
#include <string>
#include <vector>

struct inflate_state;
struct zip;
struct zip_file;

// The one disk image in a zip archive. libzip reads the archive's directory;
// a deflated image is inflated with ISA-L from its stored bytes (libzip's own
// decoding goes through zlib at a third of the speed), a stored one is copied,
// and other methods are left to libzip. The CRC-32 and size the directory
// records are checked at the end; the size is known from the start.
//
// Open refuses an archive without a disk image, with several (naming them), an
// encrypted image, a method nothing here decodes, and a size that the method
// cannot produce from the stored bytes (a decompression bomb, or damage).
class ZipStream final : public FileDecodedStream {
public:
    ZipStream();
    ~ZipStream() override;

    int Open(const std::string& path) override;
    int Read(void* buffer, std::size_t capacity, std::size_t& delivered) override;
    std::optional<std::uint64_t> Size() const override { return m_size; }
    std::string InnerName() const override { return m_member; }

    // The names among `names` that are disk images, leaving out folders and
    // the resource-fork copies macOS puts under "__MACOSX/" or names "._*".
    static std::vector<std::string> DiskImages(const std::vector<std::string>& names);

private:
    enum class Method { Stored, Deflate, Library };

    void CloseArchive();
    int OpenArchive();
    int ChooseMember(std::uint64_t& index);
    int FailEntry(int result);
    int ReadDeflated(std::uint8_t* out, std::size_t capacity, std::size_t& got);
    int ReadPlain(std::uint8_t* out, std::size_t capacity, std::size_t& got);
    int Finish();

    zip* m_archive = nullptr;
    zip_file* m_entry = nullptr;
    std::string m_member;
    Method m_method = Method::Stored;
    std::unique_ptr<inflate_state> m_inflate;
    bool m_inputEnd = false;
    Crc32 m_crc;
    std::uint32_t m_recordedCrc = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_failed = false;
};
