// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, describing and closing an image file; the data region is streamed in
// imagefiledata.cpp.
#include "core/image/imagefile.h"

#include "core/image/compressedrawimage.h"
#include "core/image/embeddedsettings.h"
#include "core/picture/pictureimage.h"
#include "platform/executable.h"
#include "platform/filesystem.h"
#include "platform/replacingfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

CImageFile::CImageFile() = default;

CImageFile::~CImageFile() {
    CloseFile();
}

int CImageFile::FailWith(int result, std::uint32_t code, Msg message) {
    m_error.SetError(code, message, m_path);
    return result;
}

int CImageFile::FailFromCodec(int result) {
    m_error = m_codec->Error();
    return result;
}

int CImageFile::SetFileName(const std::string& path) {
    m_path = path;
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ImageKind kind = kImageRaw;
    if (tail == ".ifu") {
        kind = kImageUncompressed;
    } else if (tail == ".ifc") {
        kind = kImageCompressed;
    } else if (tail == ".exe") {
        kind = kImageSelfExtracting;
    }
    m_container.trailer.Kind = kind;
    return 0;
}

int CImageFile::SetFileName(const std::string& path, ImageKind kind) {
    m_path = path;
    m_container.trailer.Kind = kind;
    return 0;
}

int CImageFile::OpenFile(unsigned access) {
    CloseFile();
    const bool write = (access & platform::File::WriteAccess) != 0;
    const bool read = (access & platform::File::ReadAccess) != 0;
    const bool create = write && !read;
    m_forRewrite = write && read;
    // A pipe would block the open until something writes to it, a folder or a
    // terminal cannot be read as an image: refused before they are opened.
    if (!create && platform::PathExists(m_path) && !platform::IsFileOrBlockDevice(m_path)) {
        return FailWith(-3, 0, Msg::NotAnImage);
    }
    // A self-extracting file is a program: it is created runnable (the umask
    // still has its say).
    const unsigned mode = Kind() == kImageSelfExtracting ? 0777 : 0666;
    if (create && (!platform::PathExists(m_path) || platform::IsRegularFile(m_path))) {
        // A new file is made beside the old one and takes its name only once it
        // is whole (CloseFile): a read or conversion that fails or is cancelled
        // leaves the previous image as it was. A link keeps pointing at the file
        // that gets the new content.
        m_finalPath = platform::ResolvedPath(m_path);
        if (const int error = platform::CreateFileBeside(m_finalPath, platform::File::ReadAccess | access,
                                                         mode, m_file, m_newPath);
            error != 0) {
            m_finalPath.clear();
            return FailWith(-1, static_cast<std::uint32_t>(error), Msg::OpenFailed);
        }
        m_complete = false;
    } else if (!m_file.Open(m_path, access,
                            create ? platform::File::Disposition::CreateAlways
                                   : platform::File::Disposition::OpenExisting,
                            mode)) {
        return FailWith(-1, static_cast<std::uint32_t>(m_file.LastError()), Msg::OpenFailed);
    }
    if (create) {
        m_container.trailer.Signature = ImageTrailer::kSignature;
        // A file that replaces another takes its mode; make the new program runnable.
        int code = 0;
        if (Kind() == kImageSelfExtracting && !platform::AddExecutePermission(m_file, code)) {
            CloseFile();
            return FailWith(-2, static_cast<std::uint32_t>(code), Msg::OpenFailed);
        }
    }
    m_file.AdviseSequential();
    m_state = State::Idle;
    return 0;
}

int CImageFile::ReadInfo() {
    if (!m_file.IsOpen()) {
        return FailWith(-1, EBADF, Msg::ReadFromFailed);
    }
    Info().Reset();
    Partitions().clear();
    FileInfo() = ImageFileInfo();
    m_source = SourceFormat::Raw;
    if (Kind() == kImageRaw && ProbeSourceFormat(m_file, m_path, m_source, m_error) != 0) {
        return -2;
    }
    if (Kind() == kImageRaw && m_source != SourceFormat::Container) {
        if (IsCompressedSource(m_source)) {
            return ReadCompressedInfo();
        }
        if (ReadRawImageInfo(m_file, m_path, Info(), Partitions(), m_error) != 0) {
            return -2;
        }
        ImageTrailer& t = m_container.trailer;
        t.ResetOffsets();
        t.Data = {0, Info().SECTORSTOTAL * Info().BYTESPERSEC};
        FileInfo().UncompressedSize = Info().SECTORSTOTAL * Info().BYTESPERSEC;
        Info().UpdateFloppyFlag();
        return 0;
    }

    const std::uint8_t nameKind = Kind();
    if (ReadContainerInfo(m_file, m_path, m_container, m_error) != 0) {
        m_container.trailer.Kind = nameKind;
        return -3;
    }
    const std::uint8_t kind = m_container.trailer.Kind;
    if (m_forRewrite) {
        // A rewrite keeps the file up to its data region's end and writes the
        // sections (and the pictures) again: whatever else lay after the data
        // would be lost, or kept in memory for nothing should the rewrite fail.
        const std::int64_t size = m_file.Size();
        if (size < static_cast<std::int64_t>(ImageTrailer::kSize) ||
            !m_container.trailer.SectionsFollowData(static_cast<std::uint64_t>(size) - ImageTrailer::kSize,
                                                    2 * kMaxPictureFileSize)) {
            return FailWith(-4, 0, Msg::InvalidLayout);
        }
    }
    if (kind == kImageSelfExtracting &&
        ReadEmbeddedSettings(m_file, m_path, m_container.trailer.SelfExeSettings, m_settings, m_error) != 0) {
        return -5;
    }
    Info().UpdateFloppyFlag();
    // The file records no flag for images of the used sectors only; the sizes
    // tell (the data region holds SECTORSUSED sectors when its size allows).
    const DriveInfo& d = Info();
    Info().IgnoreUnusedSpace = FileInfo().UncompressedSize <= d.SECTORSUSED * d.BYTESPERSEC ? 1 : 0;
    return 0;
}

int CImageFile::ReadCompressedInfo() {
    const std::int64_t size = m_file.Size();
    if (size < 0) {
        return FailWith(-6, static_cast<std::uint32_t>(m_file.LastError()), Msg::GetFileSizeFailed);
    }
    if (ReadCompressedRawInfo(m_path, m_source, static_cast<std::uint64_t>(size), Info(), Partitions(),
                              FileInfo(), m_error) != 0) {
        return -7;
    }
    m_container.trailer.ResetOffsets();
    m_container.trailer.Data = {0, static_cast<std::uint64_t>(size)};
    Info().UpdateFloppyFlag();
    return 0;
}

int CImageFile::WriteInfo() {
    if (Kind() == kImageRaw) {
        return 0;
    }
    if (!m_file.IsOpen()) {
        return FailWith(-1, EBADF, Msg::WriteToFailed);
    }
    ImageTrailer& t = m_container.trailer;
    t.Signature = ImageTrailer::kSignature;
    t.Version = ImageTrailer::kVersion;
    // Whatever a file read for a rewrite held there, this version gives the
    // reserved bytes no meaning: they are written as zeros.
    t.Reserved.fill(0);
    if (Kind() != kImageSelfExtracting) {
        // Regions this kind has not written are 0 and 0, whatever the trailer
        // the file was read with said: after a rewrite they would point past
        // the file's new end.
        t.Stub = t.SelfExeSettings = FileRegion();
    }
    if (AppendContainerInfo(m_file, m_path, m_container, m_error) != 0) {
        return -2;
    }
    if (Kind() == kImageSelfExtracting &&
        WriteEmbeddedSettings(m_file, m_path, m_settings, t.SelfExeSettings, m_error) != 0) {
        return -3;
    }
    if (AppendImageTrailer(m_file, m_path, t, m_error) != 0) {
        return -4;
    }
    m_complete = true;
    return 0;
}

int CImageFile::TruncateForRewrite() {
    if (Kind() == kImageRaw) {
        return 0;
    }
    if (!m_file.IsOpen()) {
        return FailWith(-1, EBADF, Msg::TruncateFailed);
    }
    if (Kind() == kImageSelfExtracting) {
        m_settings.SetKeepRaw(true);
        if (ReadEmbeddedSettings(m_file, m_path, m_container.trailer.SelfExeSettings, m_settings, m_error) !=
            0) {
            return -2;
        }
    }
    const std::uint64_t end = m_container.trailer.Data.end;
    if (!m_file.Seek(end)) {
        return FailWith(-3, static_cast<std::uint32_t>(m_file.LastError()), Msg::SetFilePointerFailed);
    }
    if (!m_file.Truncate(end)) {
        return FailWith(-4, static_cast<std::uint32_t>(m_file.LastError()), Msg::TruncateFailed);
    }
    return 0;
}

int CImageFile::CloseFile() {
    int result = 0;
    for (CCompression* codec : {static_cast<CCompression*>(&m_bzip2), static_cast<CCompression*>(&m_rle)}) {
        if (codec->IsOpen() && codec->Close() != 0 && result == 0) {
            m_error = codec->Error();
            result = -1;
        }
    }
    if (!m_newPath.empty()) {
        const std::string newPath = std::exchange(m_newPath, std::string());
        if (result == 0 && m_complete) {
            if (const int error = platform::PutInPlace(m_file, newPath, m_finalPath); error != 0) {
                result = FailWith(-3, static_cast<std::uint32_t>(error), Msg::WriteToFailed);
            }
        } else {
            // Unfinished: the new file goes, whatever stands under the name stays.
            m_file.Close();
            platform::RemoveFile(newPath);
        }
        m_finalPath.clear();
        m_complete = false;
    }
    if (m_file.IsOpen() && !m_file.Close() && result == 0) {
        result = FailWith(-2, static_cast<std::uint32_t>(m_file.LastError()), Msg::CloseFailed);
    }
    m_state = State::Idle;
    return result;
}
