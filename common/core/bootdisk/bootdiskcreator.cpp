// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bootdisk/bootdiskcreator.h"

#include "core/bootdisk/bootdiskmessages.h"
#include "core/drive/diskdrive.h"
#include "core/drive/drivetext.h"
#include "core/fat/bootfiles.h"
#include "core/fat/fatbuilder.h"
#include "core/fat/fatlayout.h"
#include "core/fat/fatmessages.h"
#include "core/frontend/uitext.h"
#include "core/frontend/userinterface.h"
#include "platform/file.h"

namespace {

constexpr std::uint32_t kSectorBytes = 512;

} // namespace

// Builds one partition that starts after the first track and spans partitionBytes, marked active
// and typed after the FAT kind, followed by three empty entries. All four entries are marked for
// rewrite, so any old entries are cleared. For example, 63 sectors per track give a start of
// 32,256 bytes and 63 hidden sectors.
DriveLayout BootDiskLayout(std::uint32_t sectorsPerTrack, std::uint64_t partitionBytes, FatKind fat) {
    DriveLayout layout;
    layout.Signature = 1;
    CPartitionInfo boot;
    boot.StartingOffset = std::uint64_t{sectorsPerTrack} * kSectorBytes;
    boot.PartitionLength = partitionBytes;
    boot.HiddenSectors = sectorsPerTrack;
    boot.PartitionNumber = 1;
    boot.PartitionType = PartitionTypeOfFatKind(fat);
    boot.BootIndicator = 1;
    boot.RecognizedPartition = 1;
    boot.RewritePartition = 1;
    layout.Entries.push_back(boot);
    CPartitionInfo empty;
    empty.RewritePartition = 1;
    layout.Entries.insert(layout.Entries.end(), 3, empty);
    return layout;
}

// NT files, and IBM files without MS-DOS files, are refused for FAT32. MS-DOS files, alone or with
// IBM files, pass, and PlaceFat32BootCode then installs the MS-DOS code for them.
std::optional<int> Fat32RefusalFor(BootSystemFlags flags) {
    if (flags.nt) {
        return kMsgNtNoFat32;
    }
    if (flags.ibm && !flags.msDos) {
        return kMsgIbmNoFat32;
    }
    return std::nullopt;
}

BootDiskCreator::BootDiskCreator(UserInterface& ui, platform::DeviceSystem& system,
                                 DriveTextTemplates templates)
    : m_ui(ui), m_system(system), m_templates(std::move(templates)) {}

// The progress display starts lazily on the first call. m_progressShown keeps each ProgressStarted
// paired with one ProgressFinished.
void BootDiskCreator::Progress(const std::string& status, std::uint64_t percent) {
    if (!m_progressShown) {
        m_ui.ProgressStarted();
        m_progressShown = true;
    }
    ProgressDisplay display;
    display.status = status;
    display.percent = percent;
    m_ui.ProgressChanged(display);
}

// Closes any open progress display before the error is shown. It always returns false, so callers
// can return its result directly.
bool BootDiskCreator::FailWith(const std::string& text) {
    if (m_progressShown) {
        m_ui.ProgressFinished();
        m_progressShown = false;
    }
    m_ui.ShowMessage(text, MessageIcon::Error);
    return false;
}

// Every check that can refuse runs before the disk is touched: file detection, the FAT32 refusal,
// the fit check and the user's confirmation. The writing steps after that report progress at 0,
// 25, 50 and 75 percent.
bool BootDiskCreator::Create(CDiskDrive& drive, const BootDiskRequest& request) {
    const BootFileDetection files = DetectBootFiles(request.folder);
    if (!files.Found()) {
        return FailWith(UiTextNumber(kMsgNoBootFiles, request.folder));
    }
    if (request.fat == FatKind::Fat32) {
        if (const std::optional<int> refusal = Fat32RefusalFor(files.flags)) {
            return FailWith(UiTextNumber(*refusal));
        }
    }
    if (!CheckFilesFit(drive, request, files.flags)) {
        return false;
    }
    const std::string shown = DriveDisplayText(drive, m_templates.logical, m_templates.physical);
    if (!m_ui.AskYesNo(UiTextNumber(kMsgDestroyAllData, shown))) {
        return false;
    }
    const std::uint32_t sectorsPerTrack = drive.Info().GeomSectorsPerTrack;
    Progress(UiTextNumber(kMsgStepPartitioning, drive.Name()), 0);
    if (!Partition(drive, BootDiskLayout(sectorsPerTrack, request.partitionBytes, request.fat))) {
        return false;
    }
    if (!Build(drive, request, files.flags)) {
        return false;
    }
    // The volumes the disk has now: the old ones are gone with the old table.
    drive.QueryDriveLetters();
    if (drive.DismountVolumes() != 0) {
        return FailWith(drive.Error().Text);
    }
    // On success the progress display is closed here, as FailWith closes it on failure.
    if (m_progressShown) {
        m_ui.ProgressFinished();
        m_progressShown = false;
    }
    m_ui.ShowMessage(UiTextNumber(kMsgBootDiskCreated, files.version), MessageIcon::Information);
    return true;
}

// The clusters the files take, against those the partition offers: checked
// before anything is written, so that files that cannot fit leave the disk as
// it is.
bool BootDiskCreator::CheckFilesFit(const CDiskDrive& drive, const BootDiskRequest& request,
                                    BootSystemFlags flags) {
    // This is the same start that BootDiskLayout gives the partition, so the computed layout
    // matches the partition about to be created.
    const std::uint64_t start = std::uint64_t{drive.Info().GeomSectorsPerTrack} * kSectorBytes;
    const std::optional<FatLayout> layout = ComputeFatLayout(request.fat, start, request.partitionBytes);
    if (!layout) {
        return FailWith(UiTextNumber(kMsgNoFatLayout, FatKindName(request.fat),
                                     drive.Info().Formatter.Size(request.partitionBytes)));
    }
    const BootFileSet* set = BootFileSetToInstall(flags);
    std::uint64_t clusters = layout->kind == FatKind::Fat32 ? 1 : 0; // FAT32's root directory
    for (const BootFileSet::File& file : set->files) {
        const std::string path = BootFilePath(request.folder, file.name);
        platform::File opened;
        std::int64_t size = -1;
        if (opened.Open(path, platform::File::ReadAccess, platform::File::Disposition::OpenExisting)) {
            size = opened.Size();
        }
        // A failed open and a negative size both end up here, and the error code of the last File
        // call names the cause.
        if (size < 0) {
            CErrorInfo error;
            error.SetError(static_cast<std::uint32_t>(opened.LastError()), Msg::OpenFailed, path);
            return FailWith(error.Text);
        }
        // A FAT directory entry stores a file's size in 32 bits, so larger files cannot be copied.
        if (static_cast<std::uint64_t>(size) > 0xFFFFFFFFu) {
            return FailWith(UiTextNumber(kMsgFileTooLarge, path));
        }
        // Each file is rounded up to whole clusters: with 4,096-byte clusters, a 5,000-byte file
        // takes 2.
        clusters += (static_cast<std::uint64_t>(size) + layout->ClusterBytes() - 1) / layout->ClusterBytes();
    }
    if (clusters > layout->clusterCount) {
        const CValueFormatter& sizes = drive.Info().Formatter;
        return FailWith(
            UiTextNumber(kMsgBootFilesTooLarge, request.folder, sizes.Size(clusters * layout->ClusterBytes()),
                         sizes.Size(std::uint64_t{layout->clusterCount} * layout->ClusterBytes())));
    }
    return true;
}

// Writes the new partition table and has the system read it again. The
// volumes of the old table are unmounted first: the system does not read a
// new table while one of them is in use.
bool BootDiskCreator::Partition(CDiskDrive& drive, const DriveLayout& layout) {
    drive.SetProtect(true);
    if (drive.Open(kGenericRead | kGenericWrite) != 0) {
        return FailWith(drive.Error().Text);
    }
    // The first failing step stops the chain. Its error text is copied before Close, so the
    // reported error is that step's and not one from closing.
    if (drive.DismountVolumes() != 0 || drive.SetLayout(layout) != 0 || drive.MakePartitionLba(0) != 0 ||
        drive.UpdateProperties() != 0) {
        const std::string text = drive.Error().Text;
        drive.Close();
        return FailWith(text);
    }
    if (drive.Close() != 0 || drive.Refresh() != 0) {
        return FailWith(drive.Error().Text);
    }
    return true;
}

bool BootDiskCreator::Build(CDiskDrive& drive, const BootDiskRequest& request, BootSystemFlags flags) {
    const DriveInfo& info = drive.Info();
    // The FAT kind comes from the type the partition was created with, before
    // it was made LBA.
    CPartitionInfo entry =
        BootDiskLayout(info.GeomSectorsPerTrack, request.partitionBytes, request.fat).Entries[0];
    // The entry above is rebuilt from the same inputs Partition used, so it matches the table on
    // disk. A serial source is passed on only when one has been set; otherwise the builder's
    // default stays.
    FatBuilder builder(m_system);
    if (m_serialSource) {
        builder.SetSerialSource(m_serialSource);
    }
    // Takes the builder's error text before Close, so the error reported is the one from the
    // failing step. It then ends the progress display through FailWith.
    const auto failed = [&] {
        const std::string text = builder.Error().Text;
        builder.Close();
        return FailWith(text);
    };
    // Open and SetPartitionFacts must both succeed before formatting. The steps after them run in
    // order, because each one builds on the previous.
    if (!builder.Open(drive.Name()) ||
        !builder.SetPartitionFacts(entry, kSectorBytes, info.GeomSectorsPerTrack, info.GeomHeads)) {
        return failed();
    }
    Progress(UiText(Msg::FormattingDrive, drive.Name()), 25);
    if (!builder.FormatPartition()) {
        return failed();
    }
    Progress(UiTextNumber(kMsgStepBootCode, drive.Name()), 50);
    if (!builder.InstallBootCode(flags)) {
        return failed();
    }
    Progress(UiTextNumber(kMsgStepBootFiles, drive.Name()), 75);
    if (!builder.InstallBootFiles(flags, request.folder)) {
        return failed();
    }
    // A failed Close is reported directly, without the lambda, since the builder is already
    // closed.
    if (!builder.Close()) {
        return FailWith(builder.Error().Text);
    }
    return true;
}
