// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/bzip2.h"
#include "core/codec/crc32.h"
#include "core/codec/rle.h"
#include "core/errors/errorinfo.h"
#include "core/format/progresscounter.h"
#include "core/image/imagecontainer.h"
#include "core/image/sourceformat.h"
#include "core/settings/selfexesettings.h"
#include "core/transfer/transferchunk.h"
#include "platform/file.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One image file of any kind: raw (0), uncompressed (1), compressed (2) or
// self-extracting (3). It is also a drive description: Info() and Partitions()
// hold the same records a drive object holds, so an image file can stand wherever
// a drive's facts are needed.
//
// Calling orders:
//   create:   SetFileName, OpenFile(write), BeginWrite, WriteBlock..., EndWrite, WriteInfo, CloseFile
//   inspect:  SetFileName, OpenFile(read), ReadInfo, CloseFile
//   read:     SetFileName, OpenFile(read), ReadInfo, BeginRead, ReadBlock..., CloseFile
//   rewrite:  SetFileName, OpenFile(read | write), ReadInfo, change facts, TruncateForRewrite,
//             WriteInfo, CloseFile
//
// Every operation returns 0 on success or a negative number, leaving the text in
// Error(). A failure leaves the file as far as it was written; the caller decides
// whether to delete it. The object belongs to one thread at a time; only its
// progress counter may be read from another.
class CImageFile {
public:
    CImageFile();
    ~CImageFile();
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    // The drive description.
    DriveInfo& Info() { return m_container.drive; }
    const DriveInfo& Info() const { return m_container.drive; }
    PartitionList& Partitions() { return m_container.partitions; }
    const PartitionList& Partitions() const { return m_container.partitions; }

    // The FILEINFO facts: description, compression, sizes, CRC-32, creation time.
    ImageFileInfo& FileInfo() { return m_container.file; }
    const ImageFileInfo& FileInfo() const { return m_container.file; }
    const ImageTrailer& Trailer() const { return m_container.trailer; }
    std::uint8_t Kind() const { return m_container.trailer.Kind; }
    const std::string& FileName() const { return m_path; }
    // What ReadInfo found a raw image to be: plain, or compressed (a downloaded
    // operating system), whose data the write decodes on its way to the disk.
    SourceFormat Source() const { return m_source; }
    // False for a compressed raw image whose format records no size: its
    // sector counts are then those its partition table uses.
    bool SizeKnown() const { return !IsCompressedSource(m_source) || FileInfo().UncompressedSize > 0; }
    const CErrorInfo& Error() const { return m_error; }
    ProgressCounter& Progress() { return m_progress; }
    const ProgressCounter& Progress() const { return m_progress; }
    // Sector numbers (from 1) of the sectors kept as markers, in the order met.
    std::vector<std::uint64_t>& BadSectors() { return m_badSectors; }
    const std::vector<std::uint64_t>& BadSectors() const { return m_badSectors; }
    // 0 bzip2, 1 RLE: the codec BeginWrite chooses for kinds 2 and 3.
    void SetCompressionMethod(std::int32_t method) { m_compressionMethod = method; }
    // The running CRC-32 of the bytes given to WriteBlock since BeginWrite; 0 for
    // kind 0, which has nowhere to record it.
    std::uint32_t RunningCrc() const { return m_crc.Value(); }

    // The wizard settings of a self-extracting file: read by ReadInfo, written by
    // WriteInfo, and EXECUTIONLEVEL sets the stub's execution level in BeginWrite.
    CSelfExeSettings& Settings() { return m_settings; }
    const CSelfExeSettings& Settings() const { return m_settings; }

    // The executable whose appended stub a self-extracting file starts with;
    // empty (the default) for the running program's own file.
    void SetStubSource(const std::string& programPath) { m_stubSource = programPath; }

    // Stores the path; the kind follows from its last four characters, whatever
    // their case: ".ifu" 1, ".ifc" 2, ".exe" 3, anything else 0.
    int SetFileName(const std::string& path);
    // Stores the path with the kind its caller knows it has, whatever the name:
    // the stub reads its own file as a self-extracting image, also when the
    // recipient renamed it.
    int SetFileName(const std::string& path, ImageKind kind);
    // platform::File::ReadAccess and/or WriteAccess. Write access alone creates a
    // new file, which replaces one of the same name only when CloseFile finds it
    // whole; otherwise an existing file is opened.
    int OpenFile(unsigned access);
    // Reads the file's facts: the trailer (whose kind then replaces the one from
    // the name), the sections for kinds 1 to 3 and the wizard settings with their
    // pictures for kind 3; for kind 0 the facts derived
    // from the size and the first sectors. A file whose name is not that of a
    // container kind is judged by its bytes: one that ends in a trailer is read
    // as the container it is, one that is compressed as a raw image inside its
    // compression (Source()). Sets the floppy flag from the drive
    // type and the used-sectors-only flag from the sizes, so that exactly the
    // sectors held in the data region are processed.
    int ReadInfo();

    // ---- The data region, block by block ----
    //
    // Reading and writing each go in steps, so that a transfer can spread them
    // over threads (ImageBlockSource, ImageBlockTarget); ReadBlock and WriteBlock
    // run the steps one after the other for callers that move one block at a
    // time. Every block passes every step, and the steps that keep the file's
    // state see the blocks in the order of the data.

    // Prepares reading the data region from its start. With `buffer`, also
    // allocates a block buffer of the block size for the caller. A compressed
    // raw image is refused: its sectors come from its decoder.
    int BeginRead(std::vector<std::uint8_t>* buffer);
    // Reads up to `size` bytes. Fails when the data region ends before the
    // sectors to process were all delivered, and, for a compressed stream read to
    // its end, when the stream is not whole.
    int ReadBlock(void* buffer, std::size_t size, std::size_t& bytesRead);

    // Reading in three steps:
    //   FetchBlock   the next block from the file, on one thread, in order.
    //                Where blocks are stored each on its own (RLE) it reads the
    //                block's stored form into `encoded`, up to twice the larger of
    //                `size` and the block size, and leaves decoding to
    //                DecodeBlock; otherwise it reads up to `size` bytes of data
    //                (decompressing them on the way) into `data`. It never
    //                reports: the stream's end or its failure goes into the
    //                chunk's status, and its text waits for TakeBlock.
    //   DecodeBlock  decodes a stored form into `data` of `capacity` bytes (the
    //                larger of `size` and the block size); any thread, any order.
    //   TakeBlock    judges the block in the order of the data, on one thread:
    //                it reports the failures of the steps before, checks that
    //                the data region neither ends early nor runs on past the
    //                data, and counts the block. `size` is the bytes still wanted
    //                of it, `taken` the bytes of it that count. A stream read
    //                without decoding aside is judged on the thread that
    //                fetches, since its end is checked through the codec.
    // FetchBlock and DecodeBlock leave the chunk's status: kBlockReady (data
    // in `data`, `length` bytes), kBlockStored (waiting for DecodeBlock),
    // kBlockCorrupt (it does not decode), kStreamEnded (no block left), or a
    // negative number for a failure to read.
    static constexpr int kBlockReady = 0;
    static constexpr int kBlockStored = 1;
    static constexpr int kBlockCorrupt = 2;
    static constexpr int kStreamEnded = 3;
    int FetchBlock(TransferChunk& chunk, std::size_t size);
    static void DecodeBlock(TransferChunk& chunk, std::size_t capacity);
    int TakeBlock(const TransferChunk& chunk, std::size_t size, std::size_t& taken);
    // Whether a file just begun reading stores its blocks each on its own, so
    // that DecodeBlock may run on several threads while FetchBlock reads ahead.
    bool DecodesBlocksAlone() const;

    // Prepares writing: takes the source's drive facts and partition list where
    // given, writes the stub (kind 3), opens the codec (kinds 2 and 3), starts the
    // CRC-32 and the progress counter.
    int BeginWrite(const DriveInfo* source, const PartitionList* partitions,
                   std::vector<std::uint8_t>* buffer);
    int WriteBlock(const void* buffer, std::size_t size, std::size_t& bytesWritten);

    // Writing in two steps:
    //   EncodeBlock   takes the CRC-32 of the chunk's data into `crc` and, for
    //                 kinds 2 and 3, compresses them into `encoded`. Where blocks
    //                 are stored each on its own (RLE; EncodesBlocksAlone) any
    //                 number of threads may run it at once, in any order;
    //                 otherwise one thread runs it for the blocks in order.
    //   WriteEncoded  writes the block (its stored form, or for kinds 0 and 1
    //                 the data), joins its CRC into the file's and counts it; on
    //                 one thread, in order.
    // The two touch nothing in common, so they run on different threads at the
    // same time; that is why EncodeBlock leaves its failure text in
    // EncodeError(), not in Error().
    int EncodeBlock(TransferChunk& chunk);
    int WriteEncoded(const TransferChunk& chunk);
    const CErrorInfo& EncodeError() const { return m_encodeError; }
    // Whether EncodeBlock has any work to do on a writing file's blocks: a raw
    // image neither compresses nor checksums them, so a transfer may hand its
    // blocks straight to WriteEncoded.
    bool EncodesBlocks() const { return m_state != State::Writing || Kind() != kImageRaw; }
    // Whether a writing file's blocks of up to `blockSize` bytes are stored each
    // on its own, so that EncodeBlock may run on several threads.
    bool EncodesBlocksAlone(std::size_t blockSize) const;

    // Closes the data region and completes the file facts; the drive's sector
    // counts then describe exactly the sectors written.
    int EndWrite();
    // Appends the sections (for kind 3 the pictures and the wizard settings too)
    // and the trailer; nothing for kind 0.
    int WriteInfo();
    // Cuts the file after its data region so that WriteInfo can append new
    // sections; the stub and the data stay untouched (nothing for kind 0). For
    // kind 3 the embedded pictures are read into memory first, to be written again.
    int TruncateForRewrite();
    // Closes the codec and the file; succeeds when nothing is open. A file
    // created by OpenFile(write) takes its name (replacing what stood there)
    // once it is whole: its sections written, or for a raw image its data
    // region ended. Before that it is removed, and a file of that name stays as
    // it was. Without a CloseFile, the destructor removes it too.
    int CloseFile();

private:
    enum class State { Idle, Reading, Writing };

    bool Compressed() const { return Kind() == kImageCompressed || Kind() == kImageSelfExtracting; }
    // The blocks of a file begun reading or writing are each stored on its own.
    bool StoredAlone() const { return Compressed() && m_codec == &m_rle; }
    std::uint32_t BlockSize() const;
    void StartCounting();
    int FailWith(int result, std::uint32_t code, Msg message);
    int FailFromCodec(int result);
    int ReadCompressedInfo();
    int FailFetching(std::uint32_t code, Msg message);
    // EncodeBlock's failures, from any of its threads.
    int FailEncoding(int result, std::uint32_t code, Msg message);
    int FailEncoding(int result, const CErrorInfo& error);
    int FetchFromCodec();
    int WriteToFile(const void* data, std::size_t size);

    ImageContainer m_container;
    std::string m_path;
    SourceFormat m_source = SourceFormat::Raw;
    // A file being created: the name it is written under until it is whole, the
    // name it then takes, and whether it is whole.
    std::string m_newPath;
    std::string m_finalPath;
    bool m_complete = false;
    bool m_forRewrite = false; // opened for reading and writing
    CErrorInfo m_error;
    CErrorInfo m_encodeError;
    std::mutex m_encodeErrorMutex; // EncodeBlock may fail on several threads at once
    CErrorInfo m_fetchError;       // FetchBlock's failure, reported by TakeBlock
    platform::File m_file;
    ProgressCounter m_progress;
    std::vector<std::uint64_t> m_badSectors;
    std::int32_t m_compressionMethod = 1;
    CBZip2 m_bzip2;
    CRLE m_rle;
    CCompression* m_codec = &m_bzip2;
    Crc32 m_crc;
    State m_state = State::Idle;
    std::uint64_t m_sectorsToProcess = 0;
    std::uint64_t m_readPosition = 0;  // kinds 0 and 1: file offset of the next data byte
    std::uint64_t m_takenPosition = 0; // file offset after the stored blocks TakeBlock counted
    // ReadBlock's and WriteBlock's block: its stored form is kept for the next.
    TransferChunk m_block;
    // ReadBlock, RLE: a block decoded whole for a shorter request; `data` and
    // `length` are what is left of it for the next calls.
    TransferChunk m_carry;
    std::vector<std::uint8_t> m_carryBuffer;
    CSelfExeSettings m_settings;
    std::string m_stubSource;
};
