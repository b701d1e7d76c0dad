// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/zipstream.h"

#include "core/format/valueformatter.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>

namespace {

// Deflate's largest expansion, and a little for the smallest inputs.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Lets a tiny member pass the ratio test: a 1-byte compressed entry may still decode to 2056
// bytes.
constexpr std::uint64_t kDeflateSlack = 1024;

// Names ending in a slash are folder entries and hold no data.
bool IsFolder(const std::string& name) {
    return !name.empty() && name.back() == '/';
}

// Entries under __MACOSX/ and names whose last part begins with "._" are metadata, not images:
// "dir/._disk.img" is skipped, "dir/disk.img" kept.
bool IsResourceFork(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return name.starts_with("__MACOSX/") || base.starts_with("._");
}

// Joins with ", " between names: "a.img, b.iso".
std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += joined.empty() ? "" : ", ";
        joined += name;
    }
    return joined;
}

} // namespace

ZipStream::ZipStream() : FileDecodedStream(SourceFormat::Zip), m_inflate(std::make_unique<inflate_state>()) {}

// Closing also covers an Open that failed half-way, since each handle is checked.
ZipStream::~ZipStream() {
    CloseArchive();
}

// The open entry is closed before the archive it was read from; zip_discard closes the archive
// without writing anything back.
void ZipStream::CloseArchive() {
    if (m_entry) {
        zip_fclose(m_entry);
        m_entry = nullptr;
    }
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
}

// Keeps names that are neither folders nor metadata and that IsDiskImageName accepts, in archive
// order.
std::vector<std::string> ZipStream::DiskImages(const std::vector<std::string>& names) {
    std::vector<std::string> images;
    for (const std::string& name : names) {
        if (!IsFolder(name) && !IsResourceFork(name) && IsDiskImageName(name)) {
            images.push_back(name);
        }
    }
    return images;
}

// Library error codes become texts: open, read and seek failures as an open failure, a missing
// directory as a cut-off file, inconsistent records as damage, anything else as an unreadable
// archive.
int ZipStream::OpenArchive() {
    int code = 0;
    m_archive = zip_open(m_path.c_str(), ZIP_RDONLY, &code);
    if (m_archive) {
        return 0;
    }
    switch (code) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        m_error.SetError(0, Msg::OpenFailed, m_path);
        return -1;
    case ZIP_ER_NOZIP:
        // It begins as a zip archive but has no directory at its end: cut short.
        return FailTruncated(-1);
    case ZIP_ER_INCONS:
        return FailCorrupt(-1);
    default:
        m_error.SetError(0, Msg::ZipNotReadable, m_path);
        return -1;
    }
}

// `names` is built in entry order, with a null name stored as empty, so a name's position there is
// its entry index; exactly one image must remain after filtering.
int ZipStream::ChooseMember(std::uint64_t& index) {
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names.push_back(name ? name : "");
    }
    const std::vector<std::string> images = DiskImages(names);
    if (images.empty()) {
        m_error.SetError(0, Msg::ZipNoImage, m_path);
        return -1;
    }
    if (images.size() > 1) {
        m_error.SetError(0, Msg::ZipSeveralImages, m_path, JoinNames(images));
        return -1;
    }
    m_member = images.front();
    // Duplicate image names cannot reach here, since both would be counted and refused as several
    // images.
    index = static_cast<std::uint64_t>(std::find(names.begin(), names.end(), m_member) - names.begin());
    return 0;
}

// The base class's fields are reset directly because the archive is read through libzip, not
// through OpenInput.
int ZipStream::Open(const std::string& path) {
    CloseArchive();
    m_path = path;
    m_delivered = 0;
    m_member.clear();
    m_size.reset();
    m_started = m_finished = m_failed = m_inputEnd = false;
    m_inPos = m_inLen = 0;
    m_crc.Reset();
    if (OpenArchive() != 0) {
        return -1;
    }
    std::uint64_t index = 0;
    if (ChooseMember(index) != 0) {
        return -2;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // All four facts are needed: the size for the delivery checks, the compressed size for the
    // stored and ratio tests, the CRC for the end check, the method to choose the reader.
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    if (zip_stat_index(m_archive, index, 0, &stat) != 0 || (stat.valid & needed) != needed) {
        return FailCorrupt(-3);
    }
    // An encryption method is judged only where libzip reports one.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
        m_error.SetError(0, Msg::ZipEncrypted, m_member, m_path);
        return -4;
    }
    // The entry's recorded size becomes the size CheckDelivery and CheckEnd hold the output to.
    m_size = stat.size;
    m_recordedCrc = stat.crc;
    zip_flags_t flags = 0;
    if (stat.comp_method == ZIP_CM_STORE) {
        m_method = Method::Stored;
        // A stored entry's two sizes must agree, or the records contradict each other.
        if (stat.size != stat.comp_size) {
            return FailCorrupt(-5);
        }
    } else if (stat.comp_method == ZIP_CM_DEFLATE) {
        m_method = Method::Deflate;
        // ZIP_FL_COMPRESSED makes libzip hand over the raw deflate data, which ISA-L inflates
        // here.
        flags = ZIP_FL_COMPRESSED;
        // Worked: a 1,000,000-byte compressed entry may declare at most 1,032,001,024 bytes; a
        // larger declared size is refused before anything is decoded.
        if (stat.size > stat.comp_size * kMaxDeflateRatio + kDeflateSlack) {
            m_error.SetError(0, Msg::ZipBomb, m_member, m_path, CValueFormatter::ByteCount(stat.size),
                             CValueFormatter::ByteCount(stat.comp_size));
            return -6;
        }
        isal_inflate_init(m_inflate.get());
        m_inflate->crc_flag = ISAL_GZIP_NO_HDR; // raw deflate; the CRC-32 of the output is kept
        m_in.resize(kInputChunk);
    } else if (zip_compression_method_supported(stat.comp_method, 0)) {
        // Any other method libzip supports is decoded by libzip itself through zip_fread.
        m_method = Method::Library;
    } else {
        m_error.SetError(0, Msg::ZipUnsupportedMethod, m_member, m_path);
        return -7;
    }
    // Stored and library entries are opened without flags, so libzip delivers their decoded bytes.
    m_entry = zip_fopen_index(m_archive, index, flags);
    if (!m_entry) {
        return FailCorrupt(-8);
    }
    m_started = true;
    return 0;
}

// Marks the stream failed and maps the entry's libzip error: read or seek as a read failure with
// the system code, an early end as truncation, memory as a decompression failure, anything else as
// damage.
int ZipStream::FailEntry(int result) {
    m_failed = true;
    const zip_error_t* error = zip_file_get_error(m_entry);
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return FailRead(result, zip_error_code_system(error));
    case ZIP_ER_EOF:
        return FailTruncated(result);
    case ZIP_ER_MEMORY:
        m_error.SetError(ENOMEM, Msg::DecompressFailed, m_path);
        return result;
    default:
        return FailCorrupt(result);
    }
}

// Fills the input buffer from the entry whenever it is drained; a read of 0 marks the end of the
// compressed data.
int ZipStream::ReadDeflated(std::uint8_t* out, std::size_t capacity, std::size_t& got) {
    inflate_state& state = *m_inflate;
    got = 0;
    while (got < capacity && !m_finished) {
        if (m_inPos == m_inLen && !m_inputEnd) {
            const zip_int64_t n = zip_fread(m_entry, m_in.data(), m_in.size());
            if (n < 0) {
                return FailEntry(-1);
            }
            m_inPos = 0;
            m_inLen = static_cast<std::size_t>(n);
            m_inputEnd = n == 0;
        }
        state.next_in = m_in.data() + m_inPos;
        state.avail_in = static_cast<std::uint32_t>(m_inLen - m_inPos);
        state.next_out = out + got;
        state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(capacity - got, UINT32_MAX));
        const std::uint8_t* before = state.next_out;
        const std::size_t inBefore = m_inPos;
        if (isal_inflate(&state) != ISAL_DECOMP_OK) {
            m_failed = true;
            return FailCorrupt(-2);
        }
        m_inPos = static_cast<std::size_t>(state.next_in - m_in.data());
        const auto produced = static_cast<std::size_t>(state.next_out - before);
        got += produced;
        // The end of the deflate data finishes the member, and the CRC-32 the decoder kept of the
        // output must equal the recorded one.
        if (state.block_state == ISAL_BLOCK_FINISH) {
            m_finished = true;
            if (state.crc != m_recordedCrc) {
                m_failed = true;
                return FailCorrupt(-3);
            }
        } else if (produced == 0 && m_inPos == inBefore && m_inPos == m_inLen && m_inputEnd) {
            m_failed = true;
            return FailTruncated(-4);
        }
    }
    return 0;
}

// Reads until the buffer is full or libzip returns 0, which marks the end of the entry.
int ZipStream::ReadPlain(std::uint8_t* out, std::size_t capacity, std::size_t& got) {
    got = 0;
    while (got < capacity && !m_finished) {
        const zip_int64_t n = zip_fread(m_entry, out + got, capacity - got);
        if (n < 0) {
            return FailEntry(-1);
        }
        if (m_method == Method::Stored) {
            // Only stored data get a CRC-32 computed here, over each piece as it arrives.
            m_crc.Update(out + got, static_cast<std::size_t>(n));
        }
        got += static_cast<std::size_t>(n);
        m_finished = n == 0;
    }
    // libzip checks the CRC of what it decodes itself.
    if (m_finished && m_method == Method::Stored && m_crc.Value() != m_recordedCrc) {
        m_failed = true;
        return FailCorrupt(-2);
    }
    return 0;
}

// Stored and library entries share ReadPlain; only deflate goes through ISA-L.
int ZipStream::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (m_failed || !m_started) {
        if (!m_failed) {
            m_error.SetError(EBADF, Msg::ReadFromFailed, m_path);
        }
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t got = 0;
    const int rc =
        m_method == Method::Deflate ? ReadDeflated(out, capacity, got) : ReadPlain(out, capacity, got);
    // A failure from either reader returns at once with its own code and text, and delivered stays
    // 0.
    if (rc != 0) {
        return rc;
    }
    // As in the other decoders, bytes past the recorded size or an end short of it fail the whole
    // call, and nothing is reported as delivered.
    if (CheckDelivery(got) != 0 || (m_finished && CheckEnd() != 0)) {
        m_failed = true;
        return -3;
    }
    delivered = got;
    return 0;
}
