// SPDX-License-Identifier: GPL-3.0-or-later
// Streaming the data region of an image file: plain for kinds 0 and 1, through a
// codec for kinds 2 and 3.
#include "core/image/imagefile.h"

#include "core/codec/rlecoding.h"
#include "core/image/stubwriter.h"
#include "platform/clock.h"

#include <algorithm>
#include <cerrno>

std::uint32_t CImageFile::BlockSize() const {
    return Info().BUFFERSIZE != 0 ? Info().BUFFERSIZE
                                  : DefaultBlockSize(Info().SECTORSTOTAL, Info().BYTESPERSEC);
}

void CImageFile::StartCounting() {
    m_badSectors.clear();
    m_sectorsToProcess = SectorsToProcess(Info());
    m_progress.Start(m_sectorsToProcess * Info().BYTESPERSEC, Info().Formatter.FloppyFlag);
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
    m_carry.clear();
    m_carryAt = m_carryEnd = 0;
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

// Kinds 0 and 1 hold the sectors as they are. A container's data region ends
// where its sections begin, and reading never runs into them.
int CImageFile::ReadDirect(void* buffer, std::size_t size, std::size_t& got) {
    std::uint64_t want = size;
    if (Kind() == kImageUncompressed) {
        const std::uint64_t end = m_container.trailer.Data.end;
        want = std::min<std::uint64_t>(want, end > m_readPosition ? end - m_readPosition : 0);
    }
    std::int64_t n = m_file.Read(buffer, static_cast<std::size_t>(want));
    if (n < 0) {
        return FailWith(-1, static_cast<std::uint32_t>(m_file.LastError()), Msg::ReadFromFailed);
    }
    got = static_cast<std::size_t>(n);
    m_readPosition += got;
    return 0;
}

// An RLE block decodes only as a whole. A request shorter than the block size
// (the last one when only the used part of a whole image is read) gets the block
// decoded aside and served from there, the rest on the next calls.
int CImageFile::ReadRle(void* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (m_carryAt == m_carryEnd) {
        const std::size_t block = BlockSize();
        if (size >= block) {
            return m_codec->Read(buffer, size, got) == 0 ? 0 : FailFromCodec(-1);
        }
        m_carry.resize(block);
        m_carryAt = m_carryEnd = 0;
        if (m_codec->Read(m_carry.data(), block, m_carryEnd) != 0) {
            return FailFromCodec(-1);
        }
    }
    got = std::min(size, m_carryEnd - m_carryAt);
    std::copy_n(m_carry.data() + m_carryAt, got, static_cast<std::uint8_t*>(buffer));
    m_carryAt += got;
    return 0;
}

int CImageFile::ReadBlock(void* buffer, std::size_t size, std::size_t& bytesRead) {
    bytesRead = 0;
    if (m_state != State::Reading) {
        return FailWith(-1, 0, Msg::ReadFromFailed);
    }
    const std::uint64_t total = m_progress.BytesTotal();
    const std::uint64_t done = m_progress.BytesDone();
    std::size_t got = 0;
    if (!Compressed()) {
        if (ReadDirect(buffer, size, got) != 0) {
            return -2;
        }
    } else if (FileInfo().IsRle()) {
        if (ReadRle(buffer, size, got) != 0) {
            return -3;
        }
    } else if (m_codec->Read(buffer, size, got) != 0) {
        return FailFromCodec(-3);
    }
    // Fewer bytes than asked while sectors are still missing: the data region is
    // shorter than the sections say. (An RLE block may legitimately be shorter
    // than the request when the file was written with smaller blocks; its stream
    // reports its own end when it runs out.)
    const bool missing = done + got < total;
    const bool shortRead = got < size && !(Compressed() && FileInfo().IsRle());
    if (missing && (got == 0 || shortRead) && size > 0) {
        return FailWith(-4, 0, Msg::DataRegionShort);
    }
    m_progress.Add(got);
    // The whole data region has been read: a compressed stream must end here,
    // whole and with its checksums right.
    if (Compressed() && done < total && done + got >= total && total == FileInfo().UncompressedSize) {
        if (m_carryAt != m_carryEnd) {
            return FailWith(-5, 0, Msg::DecompressFailed);
        }
        if (m_codec->CheckEnd() != 0) {
            return FailFromCodec(-6);
        }
    }
    bytesRead = got;
    return 0;
}

bool CImageFile::DecodesBlocksAlone() const {
    // Nothing read yet: TakeDecodedBlock counts the stored blocks from the data start.
    return m_state == State::Reading && Compressed() && m_codec == &m_rle && m_progress.BytesDone() == 0;
}

int CImageFile::ReadStoredBlock(ByteVector& stored, std::size_t capacity) {
    // Runs ahead of TakeDecodedBlock on another thread: it touches the codec
    // only, and leaves a failure in the codec's record.
    return m_rle.ReadStored(stored, capacity);
}

std::int64_t CImageFile::DecodeStoredBlock(const ByteVector& stored, void* buffer, std::size_t capacity) {
    return CRLE::DecodeStored(stored, buffer, capacity);
}

int CImageFile::TakeDecodedBlock(int readResult, std::int64_t decoded, std::size_t storedSize,
                                 std::size_t size, std::size_t& taken) {
    taken = 0;
    if (m_state != State::Reading || m_codec != &m_rle) {
        return FailWith(-1, 0, Msg::ReadFromFailed);
    }
    if (readResult < 0) {
        return FailFromCodec(-2);
    }
    // The stream has no block left while data are still wanted, or the block
    // does not decode.
    if (readResult > 0 || decoded < 0) {
        return FailWith(-3, 0, Msg::DecompressFailed);
    }
    const std::uint64_t total = m_progress.BytesTotal();
    const std::uint64_t done = m_progress.BytesDone();
    const std::size_t take = std::min(static_cast<std::size_t>(decoded), size);
    if (done + take < total && take == 0 && size > 0) {
        return FailWith(-4, 0, Msg::DataRegionShort);
    }
    m_progress.Add(take);
    m_takenPosition += storedSize;
    // The whole data region has been counted: the stream must end with this
    // block, which must hold nothing beyond the data.
    if (done < total && done + take >= total && total == FileInfo().UncompressedSize &&
        (static_cast<std::size_t>(decoded) > take || m_takenPosition != m_container.trailer.Data.end)) {
        return FailWith(-5, 0, Msg::DecompressFailed);
    }
    taken = take;
    return 0;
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
    m_encoded.clear();
    if (int rc = EncodeBlock(buffer, size, m_encoded); rc != 0) {
        m_error = m_encodeError;
        return rc;
    }
    if (int rc = WriteEncoded(buffer, size, m_encoded); rc != 0) {
        return rc;
    }
    bytesWritten = size;
    return 0;
}

int CImageFile::EncodeBlock(const void* buffer, std::size_t size, ByteVector& encoded) {
    if (m_state != State::Writing) {
        m_encodeError.SetError(0, Msg::WriteToFailed, m_path);
        return -1;
    }
    if (Compressed() && m_codec->Encode(buffer, size, encoded) != 0) {
        m_encodeError = m_codec->Error();
        return -2;
    }
    // A raw image has no sections to hold a checksum: reading a disk into one
    // costs no more than the copy.
    if (Kind() != kImageRaw) {
        m_crc.Update(buffer, size);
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

int CImageFile::WriteEncoded(const void* buffer, std::size_t size, const ByteVector& encoded) {
    if (m_state != State::Writing) {
        return FailWith(-1, 0, Msg::WriteToFailed);
    }
    int rc = Compressed() ? WriteToFile(encoded.data(), encoded.size()) : WriteToFile(buffer, size);
    if (rc != 0) {
        return rc;
    }
    m_progress.Add(size);
    return 0;
}

bool CImageFile::EncodesBlocksAlone(std::size_t blockSize) const {
    return m_state == State::Writing && Compressed() && m_codec == &m_rle &&
           RleMaxEncodedSize(blockSize) <= 0xFFFFFFFFu;
}

int CImageFile::EncodeBlockAlone(const void* buffer, std::size_t size, ByteVector& encoded,
                                 std::uint32_t& crc) {
    // The RLE codec's Encode holds no state: the block goes straight to its
    // encoder, which any number of threads may run at once. The checksum is
    // taken here too, so that the thread writing in order only joins it.
    crc = Crc32::Of(buffer, size);
    return CRLE::EncodeBlock(buffer, size, encoded) ? 0 : -2;
}

int CImageFile::WriteEncodedAlone(const void* buffer, std::size_t size, const ByteVector& encoded,
                                  std::uint32_t crc) {
    if (int rc = WriteEncoded(buffer, size, encoded); rc != 0) {
        return rc;
    }
    m_crc.Append(crc, size);
    return 0;
}

int CImageFile::EndWrite() {
    if (m_state != State::Writing) {
        return FailWith(-1, 0, Msg::WriteToFailed);
    }
    m_state = State::Idle;
    if (Compressed()) {
        m_encoded.clear();
        if (m_codec->FinishEncoding(m_encoded) != 0) {
            m_codec->Close();
            return FailFromCodec(-2);
        }
        m_codec->Close();
        int rc = m_file.Write(m_encoded.data(), m_encoded.size()) ? 0 : m_file.LastError();
        m_encoded = ByteVector();
        if (rc != 0) {
            return FailWith(-4, static_cast<std::uint32_t>(rc), Msg::CloseCompressedWriteFailed);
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
    f.UncompressedSize = m_sectorsToProcess * Info().BYTESPERSEC;
    f.CompressionRatio = f.UncompressedSize == 0
                             ? 0.0f
                             : static_cast<float>(static_cast<double>(f.CompressedSize) * 100.0 /
                                                  static_cast<double>(f.UncompressedSize));
    f.CreationTime = platform::UnixTime();
    // From now on the description covers exactly the sectors in the data region.
    Info().SECTORSTOTAL = m_sectorsToProcess;
    Info().SECTORSUSED = std::min(Info().SECTORSUSED, m_sectorsToProcess);
    return 0;
}
