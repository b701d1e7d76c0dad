// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/bzip2stream.h"

#include "core/bzip2/parallelreader.h"

#include <bzlib.h>

#include <array>
#include <cerrno>
#include <new>
#include <vector>

namespace {

// Blocks in flight per reading thread: enough to keep every core busy while the
// caller takes the oldest one.
constexpr unsigned kBlocksPerThread = 2;
// Bytes read from the file per refill of the library's input buffer: 1u << 20, that is 1048576.
constexpr std::size_t kLibraryInput = 1u << 20;

} // namespace

// One stream through the bzip2 library, from its start in the file; it knows
// where the stream ended, so that a further one can follow.
class Bzip2Stream::LibraryStream {
public:
    // The file is held by reference and must outlive the stream; m_position starts at the stream's
    // first byte and grows by each read.
    LibraryStream(platform::File& file, std::uint64_t start) : m_file(file), m_position(start) {}
    // BZ2_bzDecompressEnd runs only when Init succeeded, pairing it with the one
    // BZ2_bzDecompressInit.
    ~LibraryStream() {
        if (m_initialised) {
            BZ2_bzDecompressEnd(&m_stream);
        }
    }

    // Must be called before Read or Skip. The resize can throw std::bad_alloc; the library gets
    // verbosity 0 and small 0.
    bool Init() {
        m_input.resize(kLibraryInput);
        m_initialised = BZ2_bzDecompressInit(&m_stream, 0, 0) == BZ_OK;
        return m_initialised;
    }

    // Like the parallel reader's Read: 0, or a reader result.
    int Read(std::uint8_t* out, std::size_t capacity, std::size_t& got) {
        // Refills the library's input from m_position whenever it is empty. Returns 0 once
        // `capacity` bytes are out or the stream ended, so a short `got` with result 0 means the
        // stream finished. A read of zero bytes before the stream's end is truncation.
        got = 0;
        while (got < capacity && !m_finished) {
            if (m_stream.avail_in == 0) {
                const std::int64_t n = m_file.ReadAt(m_position, m_input.data(), m_input.size());
                if (n < 0) {
                    return bzip2::ParallelReader::kSourceFailed;
                }
                if (n == 0) {
                    return bzip2::ParallelReader::kTruncated;
                }
                m_position += static_cast<std::uint64_t>(n);
                m_stream.next_in = reinterpret_cast<char*>(m_input.data());
                m_stream.avail_in = static_cast<unsigned>(n);
            }
            m_stream.next_out = reinterpret_cast<char*>(out + got);
            const std::size_t room = capacity - got;
            // avail_out is an unsigned int, so one call gets at most 1 GiB of room; a larger
            // request simply takes more turns of the loop.
            m_stream.avail_out = room > (1u << 30) ? (1u << 30) : static_cast<unsigned>(room);
            const unsigned before = m_stream.avail_out;
            const int rc = BZ2_bzDecompress(&m_stream);
            // The bytes produced are how far avail_out dropped during the call.
            got += before - m_stream.avail_out;
            // After the end, any avail_in bytes left over belong to what follows the stream; End()
            // subtracts them.
            if (rc == BZ_STREAM_END) {
                m_finished = true;
            } else if (rc == BZ_MEM_ERROR) {
                return bzip2::ParallelReader::kOutOfMemory;
            } else if (rc != BZ_OK) {
                return bzip2::ParallelReader::kCorrupt;
            }
        }
        return 0;
    }

    // Decodes and drops `count` bytes.
    int Skip(std::uint64_t count) {
        // Skipping goes through Read in slices of at most 1 MiB of scratch.
        std::vector<std::uint8_t> scratch(1u << 20);
        while (count > 0) {
            std::size_t got = 0;
            const std::size_t want =
                count < scratch.size() ? static_cast<std::size_t>(count) : scratch.size();
            if (int rc = Read(scratch.data(), want, got); rc != 0) {
                return rc;
            }
            // Read returns 0 with nothing produced only when the stream has already ended, so the
            // stream was shorter than the bytes to skip.
            if (got == 0) {
                return bzip2::ParallelReader::kCorrupt;
            }
            count -= got;
        }
        return 0;
    }

    bool Finished() const { return m_finished; }
    // Once Finished(): the file offset after the stream.
    std::uint64_t End() const { return m_position - m_stream.avail_in; }

private:
    platform::File& m_file;
    // The next file offset to read, which is ahead of what the library has consumed by avail_in
    // bytes.
    std::uint64_t m_position;
    std::vector<std::uint8_t> m_input;
    bz_stream m_stream{};
    bool m_initialised = false;
    bool m_finished = false;
};

Bzip2Stream::Bzip2Stream() : FileDecodedStream(SourceFormat::Bzip2) {}

Bzip2Stream::~Bzip2Stream() = default;

// Marks the stream failed, so that every later Read returns -1 at once, and maps the reader's
// result to the error it reports.
int Bzip2Stream::FailReader(int result, int readerResult) {
    m_failed = true;
    switch (readerResult) {
    case bzip2::ParallelReader::kTruncated:
        return FailTruncated(result);
    case bzip2::ParallelReader::kSourceFailed:
        return FailRead(result, m_file.LastError());
    case bzip2::ParallelReader::kOutOfMemory:
        m_error.SetError(ENOMEM, Msg::DecompressFailed, m_path);
        return result;
    default:
        return FailCorrupt(result);
    }
}

// Returns 1 when a stream starts at `offset`, 0 when no "BZh" header with a block size digit '1'
// to '9' is there (end of file included, since n < 4), -1 on a read error and -2 when the reader
// cannot be built. The previous stream's reader and library are dropped first.
int Bzip2Stream::StartStream(std::uint64_t offset) {
    m_reader.reset();
    m_library.reset();
    std::array<std::uint8_t, 4> header{};
    const std::int64_t n = m_file.ReadAt(offset, header.data(), header.size());
    if (n < 0) {
        return FailRead(-1, m_file.LastError());
    }
    if (n < 4 || header[0] != 'B' || header[1] != 'Z' || header[2] != 'h' || header[3] < '1' ||
        header[3] > '9') {
        return 0;
    }
    // m_sourcePosition only moves inside the reader's callback, so the reader reads the file in
    // order from the stream's start.
    m_streamStart = m_sourcePosition = offset;
    m_streamDelivered = 0;
    try {
        // The callback captures this, so the reader must not outlive the object that owns it.
        m_reader = std::make_unique<bzip2::ParallelReader>(
            [this](std::uint8_t* buffer, std::size_t capacity) -> std::ptrdiff_t {
                const std::int64_t got = m_file.ReadAt(m_sourcePosition, buffer, capacity);
                if (got > 0) {
                    m_sourcePosition += static_cast<std::uint64_t>(got);
                }
                return got;
            },
            bzip2::ParallelOptions{0, kBlocksPerThread});
    } catch (const std::exception&) {
        m_error.SetError(ENOMEM, Msg::DecompressFailed, m_path);
        return -2;
    }
    return 1;
}

// The file must begin with a stream header; one without it fails as corrupt with -3 rather than
// reading as empty.
int Bzip2Stream::Open(const std::string& path) {
    m_started = m_finished = m_failed = false;
    if (OpenInput(path) != 0) {
        return -1;
    }
    const int rc = StartStream(0);
    if (rc < 0) {
        return rc;
    }
    if (rc == 0) {
        m_failed = true;
        return FailCorrupt(-3);
    }
    m_started = true;
    return 0;
}

// On kUnsupported, `got` still counts what the reader produced in this call. Example: 5000000
// bytes delivered earlier and 2000 now means the library skips 5002000 bytes, then fills out from
// out + got on.
int Bzip2Stream::ReadFromReader(std::uint8_t* out, std::size_t capacity, std::size_t& got) {
    got = 0;
    const int rc = m_reader->Read(out, capacity, &got);
    if (rc != bzip2::ParallelReader::kUnsupported) {
        return rc;
    }
    // The library decodes this stream from its start; what the reader delivered
    // of it (its blocks' checksums matched) is skipped.
    m_reader.reset();
    m_library = std::make_unique<LibraryStream>(m_file, m_streamStart);
    if (!m_library->Init()) {
        return bzip2::ParallelReader::kOutOfMemory;
    }
    if (int skip = m_library->Skip(m_streamDelivered + got); skip != 0) {
        return skip;
    }
    std::size_t more = 0;
    const int libraryResult = m_library->Read(out + got, capacity - got, more);
    got += more;
    return libraryResult;
}

// Fills the buffer across concatenated streams: when one ends, the next starts at its end offset.
// On any error, delivered is reset to 0 even if bytes were written.
int Bzip2Stream::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (m_failed || !m_started) {
        if (!m_failed) {
            m_error.SetError(EBADF, Msg::ReadFromFailed, m_path);
        }
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (delivered < capacity && !m_finished) {
        std::size_t got = 0;
        const int rc = m_library ? m_library->Read(out + delivered, capacity - delivered, got)
                                 : ReadFromReader(out + delivered, capacity - delivered, got);
        if (rc != 0) {
            delivered = 0;
            return FailReader(-2, rc);
        }
        delivered += got;
        m_streamDelivered += got;
        const bool streamEnded = m_library ? m_library->Finished() : m_reader->Finished();
        if (!streamEnded) {
            continue;
        }
        // The library knows its end exactly; the reader reports how many file bytes the stream
        // took from its start.
        const std::uint64_t next = m_library ? m_library->End() : m_streamStart + m_reader->StreamBytes();
        const int started = StartStream(next);
        if (started < 0) {
            m_failed = true;
            delivered = 0;
            return started;
        }
        // No header after the stream ends the file; any trailing bytes are left unread.
        m_finished = started == 0;
    }
    CheckDelivery(delivered);
    return 0;
}
