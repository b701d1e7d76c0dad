// SPDX-License-Identifier: GPL-3.0-or-later
// Streaming the data region of an image file: plain for kinds 0 and 1, through a
// codec for kinds 2 and 3.
#include "core/image/imagefile.h"

#include "core/codec/rlecoding.h"
#include "core/image/stubwriter.h"
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>
#include <new>

std::uint32_t CImageFile::BlockSize() const {
    return TransferBlockSize(Info());
}

void CImageFile::StartCounting() {
    m_badSectors.clear();
    m_sectorsToProcess = SectorsToProcess(Info());
    m_progress.Start(RangeToProcess(Info()).ByteLength(), Info().Formatter.FloppyFlag);
}

int CImageFile::BeginRead(std::vector<std::uint8_t>* buffer) {
    if (!m_file.IsOpen()) {
        return FailWith(-1, EBADF, Msg::ReadFromFailed);
    }
    // The file's bytes are not the sectors: they are read through the decoder
    // of its format (DecodedBlockSource), never as they are.
    if (IsCompressedSource(m_source)) {
        return FailWith(-5, 0, Msg::DecompressFailed);
    }
    const FileRegion data = m_container.trailer.Data;
    if (!m_file.Seek(data.start)) {
        return FailWith(-2, static_cast<std::uint32_t>(m_file.LastError()), Msg::SetFilePointerFailed);
    }
    m_readPosition = data.start;
    m_takenPosition = data.start;
    m_carry.length = 0;
    m_carry.encoded.clear();
    if (Compressed()) {
        m_codec = FileInfo().IsRle() ? static_cast<CCompression*>(&m_rle) : &m_bzip2;
        if (m_codec->Open(m_path, CCompression::kCodecRead) != 0) {
            return FailFromCodec(-3);
        }
        if (m_codec->SetPosition(data.start) != 0) {
            return FailFromCodec(-4);
        }
        m_codec->SetReadLimit(data.end);
    }
    if (buffer) {
        buffer->assign(BlockSize(), 0);
    }
    StartCounting();
    m_state = State::Reading;
    return 0;
}

int CImageFile::FailFetching(std::uint32_t code, Msg message) {
    m_fetchError.SetError(code, message, m_path);
    return -1;
}

int CImageFile::FetchFromCodec() {
    m_fetchError = m_codec->Error();
    return -1;
}

int CImageFile::FetchBlock(TransferChunk& chunk, std::size_t size) {
    chunk.length = 0;
    chunk.encoded.clear();
    if (m_state != State::Reading) {
        return chunk.status = FailFetching(0, Msg::ReadFromFailed);
    }
    if (StoredAlone()) {
        const int rc = m_rle.ReadStored(chunk.encoded, std::max<std::size_t>(size, BlockSize()));
        return chunk.status = rc < 0 ? FetchFromCodec() : rc > 0 ? kStreamEnded : kBlockStored;
    }
    if (Compressed()) {
        if (m_codec->Read(chunk.data, size, chunk.length) != 0) {
            return chunk.status = FetchFromCodec();
        }
        return chunk.status = kBlockReady;
    }
    // Kinds 0 and 1 hold the sectors as they are. A container's data region ends
    // where its sections begin, and reading never runs into them.
    std::uint64_t want = size;
    if (Kind() == kImageUncompressed) {
        const std::uint64_t end = m_container.trailer.Data.end;
        want = std::min<std::uint64_t>(want, end > m_readPosition ? end - m_readPosition : 0);
    }
    const std::int64_t n = m_file.Read(chunk.data, static_cast<std::size_t>(want));
    if (n < 0) {
        return chunk.status =
                   FailFetching(static_cast<std::uint32_t>(m_file.LastError()), Msg::ReadFromFailed);
    }
    chunk.length = static_cast<std::size_t>(n);
    m_readPosition += chunk.length;
    return chunk.status = kBlockReady;
}

void CImageFile::DecodeBlock(TransferChunk& chunk, std::size_t capacity) {
    if (chunk.status != kBlockStored) {
        return;
    }
    const std::int64_t decoded = CRLE::DecodeStored(chunk.encoded, chunk.data, capacity);
    chunk.length = decoded < 0 ? 0 : static_cast<std::size_t>(decoded);
    chunk.status = decoded < 0 ? kBlockCorrupt : kBlockReady;
}

int CImageFile::TakeBlock(const TransferChunk& chunk, std::size_t size, std::size_t& taken) {
    taken = 0;
    if (m_state != State::Reading) {
        return FailWith(-1, 0, Msg::ReadFromFailed);
    }
    if (chunk.status < 0) {
        m_error = m_fetchError;
        return -2;
    }
    // The stream has no block left while data are still wanted, or the block
    // does not decode.
    if (chunk.status != kBlockReady) {
        return FailWith(-3, 0, Msg::DecompressFailed);
    }
    const bool alone = StoredAlone();
    const std::uint64_t total = m_progress.BytesTotal();
    const std::uint64_t done = m_progress.BytesDone();
    const std::size_t take = std::min(chunk.length, size);
    // Fewer bytes than asked while sectors are still missing: the data region is
    // shorter than the sections say. (A block stored on its own may legitimately
    // be shorter than the request when the file was written with smaller blocks;
    // its stream reports its own end when it runs out.)
    const bool shortBlock = take == 0 || (take < size && !alone);
    if (done + take < total && shortBlock && size > 0) {
        return FailWith(-4, 0, Msg::DataRegionShort);
    }
    m_progress.Add(take);
    m_takenPosition += chunk.encoded.size();
    // The whole data region has been read: a compressed stream must end here,
    // whole and with its checksums right, holding nothing beyond the data.
    if (Compressed() && done < total && done + take >= total && total == FileInfo().UncompressedSize) {
        if (chunk.length > take || (alone && m_takenPosition != m_container.trailer.Data.end)) {
            return FailWith(-5, 0, Msg::DecompressFailed);
        }
        if (!alone && m_codec->CheckEnd() != 0) {
            return FailFromCodec(-6);
        }
    }
    taken = take;
    return 0;
}

int CImageFile::ReadBlock(void* buffer, std::size_t size, std::size_t& bytesRead) {
    bytesRead = 0;
    if (m_state != State::Reading) {
        return FailWith(-1, 0, Msg::ReadFromFailed);
    }
    if (m_carry.length == 0) {
        // A block stored on its own decodes only as a whole. A request shorter
        // than the block size (the last one when only the used part of a whole
        // image is read) gets the block decoded aside and served from there, the
        // rest on the next calls.
        const bool aside = StoredAlone() && size < BlockSize();
        TransferChunk& block = aside ? m_carry : m_block;
        const std::size_t capacity = std::max<std::size_t>(size, aside ? BlockSize() : 0);
        if (aside) {
            m_carryBuffer.resize(capacity);
            block.data = m_carryBuffer.data();
        } else {
            block.data = static_cast<std::uint8_t*>(buffer);
        }
        block.capacity = capacity;
        FetchBlock(block, size);
        DecodeBlock(block, capacity);
        if (!aside) {
            return TakeBlock(block, size, bytesRead);
        }
    }
    const std::size_t held = m_carry.length;
    std::size_t taken = 0;
    const int rc = TakeBlock(m_carry, size, taken);
    // The stored block has been counted with its first part.
    m_carry.encoded.clear();
    m_carry.length = rc == 0 ? held - taken : 0;
    if (rc != 0) {
        return rc;
    }
    std::copy_n(m_carry.data, taken, static_cast<std::uint8_t*>(buffer));
    m_carry.data += taken;
    bytesRead = taken;
    return 0;
}

bool CImageFile::DecodesBlocksAlone() const {
    // Nothing read yet: TakeBlock counts the stored blocks from the data start.
    return m_state == State::Reading && StoredAlone() && m_progress.BytesDone() == 0 && m_carry.length == 0;
}

int CImageFile::BeginWrite(const DriveInfo* source, const PartitionList* partitions,
                           std::vector<std::uint8_t>* buffer) {
    if (!m_file.IsOpen()) {
        return FailWith(-1, EBADF, Msg::WriteToFailed);
    }
    if (source) {
        Info() = *source;
    }
    if (partitions) {
        Partitions() = *partitions;
    }
    ImageTrailer& t = m_container.trailer;
    t.ResetOffsets();
    if (Kind() == kImageSelfExtracting &&
        WriteStub(m_file, m_path, m_stubSource, m_settings.EXECUTIONLEVEL, t.Stub, m_error) != 0) {
        return -2;
    }
    std::int64_t size = m_file.SeekToEnd() ? m_file.Size() : -1;
    if (size < 0) {
        return FailWith(-3, static_cast<std::uint32_t>(m_file.LastError()), Msg::SetFilePointerFailed);
    }
    t.Data.start = static_cast<std::uint64_t>(size);
    FileInfo().CompressionAlgorithm.clear();
    FileInfo().CompressionLevel = 0;
    if (Compressed()) {
        if (m_compressionMethod == 1) {
            m_codec = &m_rle;
            m_codec->SetLevel(1);
        } else {
            m_codec = &m_bzip2;
            m_codec->SetLevel(9);
        }
        FileInfo().CompressionAlgorithm = m_codec->GetName();
        FileInfo().CompressionLevel = static_cast<std::uint32_t>(m_codec->Level());
        // The codec compresses in memory; the bytes go out through this
        // object's own handle, which stands at the data start now.
        if (m_codec->BeginEncoding(m_path) != 0) {
            return FailFromCodec(-4);
        }
    }
    m_crc.Reset();
    if (buffer) {
        buffer->assign(BlockSize(), 0);
    }
    StartCounting();
    m_state = State::Writing;
    return 0;
}

int CImageFile::WriteBlock(const void* buffer, std::size_t size, std::size_t& bytesWritten) {
    bytesWritten = 0;
    // The block only lends the caller's bytes to the two steps, which read them.
    m_block.data = static_cast<std::uint8_t*>(const_cast<void*>(buffer));
    m_block.capacity = m_block.length = size;
    int rc = 0;
    try {
        rc = EncodeBlock(m_block);
    } catch (const std::bad_alloc&) {
        rc = FailEncoding(-3, ENOMEM, Msg::CompressFailed);
    }
    if (rc != 0) {
        m_error = m_encodeError;
        return rc;
    }
    if (rc = WriteEncoded(m_block); rc != 0) {
        return rc;
    }
    bytesWritten = size;
    return 0;
}

int CImageFile::FailEncoding(int result, std::uint32_t code, Msg message) {
    CErrorInfo error;
    error.SetError(code, message, m_path);
    return FailEncoding(result, error);
}

int CImageFile::FailEncoding(int result, const CErrorInfo& error) {
    std::lock_guard lock(m_encodeErrorMutex);
    m_encodeError = error;
    return result;
}

int CImageFile::EncodeBlock(TransferChunk& chunk) {
    chunk.encoded.clear();
    chunk.crc = 0;
    if (m_state != State::Writing) {
        return FailEncoding(-1, 0, Msg::WriteToFailed);
    }
    // A raw image has no sections to hold a checksum: reading a disk into one
    // costs no more than the copy.
    if (Kind() == kImageRaw) {
        return 0;
    }
    chunk.crc = Crc32::Of(chunk.data, chunk.length);
    if (!Compressed()) {
        return 0;
    }
    if (StoredAlone()) {
        // The block goes straight to the encoder, which holds no state: any
        // number of threads may run it at once. Its only failure is a block too
        // large for the stored length field, which EncodesBlocksAlone rules out.
        if (!CRLE::EncodeBlock(chunk.data, chunk.length, chunk.encoded)) {
            return FailEncoding(-2, 0, Msg::CompressFailed);
        }
        return 0;
    }
    if (m_codec->Encode(chunk.data, chunk.length, chunk.encoded) != 0) {
        return FailEncoding(-2, m_codec->Error());
    }
    return 0;
}

int CImageFile::WriteToFile(const void* data, std::size_t size) {
    if (size > 0 && !m_file.Write(data, size)) {
        // The stream of a compressed file is the codec's, in its messages too.
        return FailWith(-3, static_cast<std::uint32_t>(m_file.LastError()),
                        Compressed() ? Msg::CompressFailed : Msg::WriteToFailed);
    }
    return 0;
}

int CImageFile::WriteEncoded(const TransferChunk& chunk) {
    if (m_state != State::Writing) {
        return FailWith(-1, 0, Msg::WriteToFailed);
    }
    const int rc = Compressed() ? WriteToFile(chunk.encoded.data(), chunk.encoded.size())
                                : WriteToFile(chunk.data, chunk.length);
    if (rc != 0) {
        return rc;
    }
    if (Kind() != kImageRaw) {
        m_crc.Append(chunk.crc, chunk.length);
    }
    m_progress.Add(chunk.length);
    return 0;
}

bool CImageFile::EncodesBlocksAlone(std::size_t blockSize) const {
    return m_state == State::Writing && StoredAlone() && RleMaxEncodedSize(blockSize) <= 0xFFFFFFFFu;
}

int CImageFile::EndWrite() {
    if (m_state != State::Writing) {
        return FailWith(-1, 0, Msg::WriteToFailed);
    }
    m_state = State::Idle;
    if (Compressed()) {
        ByteVector rest;
        if (m_codec->FinishEncoding(rest) != 0) {
            m_codec->Close();
            return FailFromCodec(-2);
        }
        m_codec->Close();
        if (!m_file.Write(rest.data(), rest.size())) {
            return FailWith(-4, static_cast<std::uint32_t>(m_file.LastError()),
                            Msg::CloseCompressedWriteFailed);
        }
    }
    std::int64_t size = m_file.SeekToEnd() ? m_file.Size() : -1;
    if (size < 0) {
        return FailWith(-3, static_cast<std::uint32_t>(m_file.LastError()), Msg::SetFilePointerFailed);
    }
    ImageTrailer& t = m_container.trailer;
    t.Data.end = static_cast<std::uint64_t>(size);
    ImageFileInfo& f = FileInfo();
    f.CompressedSize = t.Data.Length();
    f.Crc32 = m_crc.Value();
    f.UncompressedSize = SectorRange(0, m_sectorsToProcess, Info().BYTESPERSEC).ByteLength();
    f.CompressionRatio = f.UncompressedSize == 0
                             ? 0.0f
                             : static_cast<float>(static_cast<double>(f.CompressedSize) * 100.0 /
                                                  static_cast<double>(f.UncompressedSize));
    f.CreationTime = platform::UnixTime();
    // From now on the description covers exactly the sectors in the data region.
    Info().SECTORSTOTAL = m_sectorsToProcess;
    Info().SECTORSUSED = std::min(Info().SECTORSUSED, m_sectorsToProcess);
    // A raw image has no sections: its data region is the whole file.
    m_complete = Kind() == kImageRaw;
    return 0;
}
