// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/download/xzstream.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace {

// Memory the threaded decoder may take for its threads before it decodes on
// fewer of them (down to one, which needs about the dictionary's size): each
// thread holds a whole block in and out, 24 MiB out for xz's default level.
// 64 MiB keeps a whole write under 128 MiB (at 96 MiB it took 150 MiB) and
// was still faster than xz on two threads piped into dd.
constexpr std::uint64_t kThreadingMemory = 64u << 20;
// The index of even a huge file is a few megabytes.
constexpr std::uint64_t kIndexMemory = 64u << 20;
constexpr std::size_t kIndexChunk = 64u << 10;
// How far from the end a stream footer is looked for behind padding.
constexpr std::uint64_t kFooterSearch = 64u << 10;

} // namespace

XzStream::~XzStream() {
    lzma_end(&m_stream);
}

int XzStream::FailCode(int result, lzma_ret ret) {
    m_failed = true;
    switch (ret) {
    case LZMA_BUF_ERROR:
        return FailTruncated(result);
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        m_error.SetError(ENOMEM, Msg::DecompressFailed, m_path);
        return result;
    default:
        return FailCorrupt(result);
    }
}

bool XzStream::EndsInFooter() {
    // Every xz stream ends in a footer whose last two bytes are "YZ"; stream
    // padding after it is whole groups of four zero bytes. Padding longer than
    // the tail looked at is taken as no footer.
    const std::uint64_t size = FileSize();
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::min<std::uint64_t>(size, kFooterSearch)));
    if (m_file.ReadAt(size - tail.size(), tail.data(), tail.size()) !=
        static_cast<std::int64_t>(tail.size())) {
        return false;
    }
    std::size_t end = tail.size();
    while (end >= 4 && (size - (tail.size() - end)) % 4 == 0 && tail[end - 1] == 0 && tail[end - 2] == 0 &&
           tail[end - 3] == 0 && tail[end - 4] == 0) {
        end -= 4;
    }
    return end >= 2 && tail[end - 2] == 'Y' && tail[end - 1] == 'Z';
}

// The index records every block's sizes; liblzma finds it (and those of
// concatenated streams) by seeking from the end.
int XzStream::ReadIndex() {
    lzma_stream info = LZMA_STREAM_INIT;
    lzma_index* index = nullptr;
    lzma_ret ret = lzma_file_info_decoder(&info, &index, kIndexMemory, FileSize());
    std::vector<std::uint8_t> chunk(kIndexChunk);
    std::uint64_t position = 0;
    while (ret == LZMA_OK) {
        if (info.avail_in == 0) {
            const std::int64_t n = m_file.ReadAt(position, chunk.data(), chunk.size());
            if (n < 0) {
                lzma_end(&info);
                return FailRead(-1, m_file.LastError());
            }
            info.next_in = chunk.data();
            info.avail_in = static_cast<std::size_t>(n);
            position += static_cast<std::uint64_t>(n);
        }
        // The decoder asks for the end of the file to be said as LZMA_FINISH.
        ret = lzma_code(&info, position >= FileSize() ? LZMA_FINISH : LZMA_RUN);
        if (ret == LZMA_SEEK_NEEDED) {
            position = info.seek_pos;
            info.avail_in = 0;
            ret = LZMA_OK;
        }
    }
    lzma_end(&info);
    if (ret != LZMA_STREAM_END) {
        // A file that began as xz but does not end in a stream footer was
        // most likely cut off on its way here.
        if ((ret == LZMA_DATA_ERROR || ret == LZMA_FORMAT_ERROR) && !EndsInFooter()) {
            m_failed = true;
            return FailTruncated(-2);
        }
        return FailCode(-2, ret);
    }
    m_size = lzma_index_uncompressed_size(index);
    lzma_index_end(index, nullptr);
    return 0;
}

int XzStream::Open(const std::string& path) {
    lzma_end(&m_stream);
    m_stream = LZMA_STREAM_INIT;
    m_started = m_finished = m_failed = false;
    m_size.reset();
    if (OpenInput(path) != 0) {
        return -1;
    }
    if (int rc = ReadIndex(); rc != 0) {
        return rc;
    }
    lzma_mt options{};
    options.flags = LZMA_CONCATENATED | LZMA_FAIL_FAST;
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    options.timeout = 0; // block until output is there
    options.memlimit_threading = kThreadingMemory;
    options.memlimit_stop = UINT64_MAX; // never refuse a file for its memory
    if (lzma_ret ret = lzma_stream_decoder_mt(&m_stream, &options); ret != LZMA_OK) {
        return FailCode(-3, ret);
    }
    m_started = true;
    return 0;
}

int XzStream::Read(void* buffer, std::size_t capacity, std::size_t& delivered) {
    delivered = 0;
    if (m_failed || !m_started) {
        if (!m_failed) {
            m_error.SetError(EBADF, Msg::ReadFromFailed, m_path);
        }
        return -1;
    }
    m_stream.next_out = static_cast<std::uint8_t*>(buffer);
    m_stream.avail_out = capacity;
    while (m_stream.avail_out > 0 && !m_finished) {
        if (m_inPos == m_inLen && !InputEnded() && RefillInput() != 0) {
            m_failed = true;
            return -2;
        }
        m_stream.next_in = m_in.data() + m_inPos;
        m_stream.avail_in = m_inLen - m_inPos;
        const lzma_action action = InputEnded() ? LZMA_FINISH : LZMA_RUN;
        const lzma_ret ret = lzma_code(&m_stream, action);
        m_inPos = static_cast<std::size_t>(m_stream.next_in - m_in.data());
        if (ret == LZMA_STREAM_END) {
            m_finished = true;
        } else if (ret != LZMA_OK) {
            return FailCode(-3, ret);
        }
    }
    delivered = capacity - m_stream.avail_out;
    if (CheckDelivery(delivered) != 0 || (m_finished && CheckEnd() != 0)) {
        m_failed = true;
        delivered = 0;
        return -4;
    }
    return 0;
}
