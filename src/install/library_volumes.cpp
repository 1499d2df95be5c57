#include "install/library_volumes.h"

#include <vector>

#include "base/ascii_text.h"
#include "library/disk_identification.h"

namespace qm {
namespace {

bool FileExists(DosFileSystem& files, const std::string& path) {
  DosResult<std::uint8_t> attributes = files.GetAttributes(path);
  return attributes && (*attributes & 0x10) == 0;
}

std::string VolumePath(const ProductLibrary& library, unsigned volume) {
  return library.Appended() ? library.Path() : VolumeFilePath(library.Path(), volume);
}

}  // namespace

const ByteSource* LibraryVolumes::OpenCurrent() {
  if (source_) return source_.get();
  DosResult<DosHandle> opened = context_.files.Open(library_.Path(), DosAccess::kRead);
  if (!opened) {
    context_.reporter.ReportFatalText(MessageWithPath(context_.catalog, library_message::kNoLibrary, library_.Path()),
                                      context_.line);
    return nullptr;
  }
  handle_ = ScopedHandle(context_.files, *opened);
  source_ = std::make_unique<DosFileByteSource>(context_.files, handle_.Get());
  library_.volumeOpened = true;
  return source_.get();
}

const ByteSource* LibraryVolumes::OpenVolume(unsigned volume) {
  // An appended library is the installer's own file: one volume, no disk.
  if (library_.Appended()) return volume == 1 || library_.volumeOpened ? OpenCurrent() : nullptr;
  if (volume == library_.currentVolume) return OpenCurrent();
  if (volume < 1 || volume > library_.Header().VolumeCount()) return nullptr;
  Close();
  const char drive = AsciiUpper(context_.installFromDrive);
  if (context_.drives.Row(drive).type == DriveType::kFloppyOrRemovable) {
    AskForDisk(volume);
    while (!DiskPasses(volume)) AskForDisk(volume);
  }
  library_.currentVolume = volume;
  library_.SetPath(VolumePath(library_, volume));
  return OpenCurrent();
}

void LibraryVolumes::Close() {
  source_.reset();
  handle_.Close();
}

bool LibraryVolumes::DiskPasses(unsigned volume) {
  DosFileSystem& files = context_.files;
  const char drive = AsciiUpper(context_.installFromDrive);
  const LibraryHeader& header = library_.Header();
  const std::string idPath = std::string{drive, ':', '\\'} + std::string(kDiskIdFileName);
  const bool idMode = header.diskIdMode != 0;
  if (!FileExists(files, idMode ? idPath : VolumePath(library_, volume))) return false;
  if (volume <= header.volumes.size()) {
    DosResult<std::optional<std::string>> label = files.VolumeLabel(drive);
    if (label && *label) {
      // Both as find-first shows a label: one longer than eight characters
      // with a dot after the eighth ("STARNOTE.2").
      const std::string expected = ExpectedVolumeLabel(drive, header.volumes[volume - 1].label).substr(2);
      const std::string found = ExpectedVolumeLabel(drive, **label).substr(2);
      if (!StartsWithNoCase(found, expected)) return false;
    }
  }
  if (!idMode) return true;
  DosResult<DosHandle> opened = files.Open(idPath, DosAccess::kRead);
  if (!opened) return false;
  ScopedHandle id(files, *opened);
  std::vector<std::uint8_t> bytes(kDiskIdReadLimit);
  DosResult<std::size_t> read = files.Read(id.Get(), bytes);
  if (!read) return false;
  bytes.resize(*read);
  return DiskIdMatches(bytes, header, volume);
}

void LibraryVolumes::AskForDisk(unsigned volume) {
  const char drive = AsciiUpper(context_.installFromDrive);
  const LibraryHeader& header = library_.Header();
  const std::string diskName =
      volume <= header.volumes.size() ? std::string(TrimWhiteSpace(header.volumes[volume - 1].diskName)) : std::string();
  if (context_.sound && context_.beep) context_.beep();
  const HostDrive* before = context_.files.Drive(drive);
  // The disk after the one in the drive now (the first when it is empty).
  const std::size_t nextMedium = before && before->currentMedium ? *before->currentMedium + 1 : 0;
  const std::uint32_t changesBefore = before ? before->mediumChanges : 0;
  std::vector<std::string> lines = context_.catalog.GetMessageLines(kInsertDiskMessage, 78, {diskName, std::string(1, drive)});
  context_.prompts.ShowPressKeyBox(kCentred, kCentred, "NONE", std::move(lines));
  // The user changes disks while the prompt waits. A disk put in by hand
  // (a key script's Insert word) stays; otherwise the drive now holds the
  // first of its disks that is the one asked for, or the next one in order.
  const HostDrive* after = context_.files.Drive(drive);
  if (after == nullptr || after->media.size() < 2 || after->mediumChanges != changesBefore) return;
  for (std::size_t i = 0; i < after->media.size(); ++i) {
    context_.files.InsertMedium(drive, i);
    if (DiskPasses(volume)) return;
  }
  context_.files.InsertMedium(drive, nextMedium % after->media.size());
}

}  // namespace qm
