// OpenVolume for the installer: makes volume v of the product library
// current and open. On a removable source drive it asks for the disk and
// proves it is the right one (the volume file or "DISK.ID" present, the
// volume label, the three lines of "DISK.ID"), asking again until it is.
#pragma once

#include <memory>
#include <optional>

#include "install/install_context.h"
#include "install/product_library.h"
#include "library/volume_set.h"
#include "machine/scoped_handle.h"
#include "script/script_sources.h"

namespace qm {

inline constexpr int kInsertDiskMessage = 72;  // "Please insert the %1 || disk into drive %2."

class LibraryVolumes final : public VolumeAccess {
 public:
  LibraryVolumes(InstallContext& context, ProductLibrary& library) : context_(context), library_(library) {}

  // nullptr when v cannot be made current; a volume file that cannot be
  // opened ends the run (message 187).
  const ByteSource* OpenVolume(unsigned volume) override;
  // Closes the library file.
  void Close();

 private:
  const ByteSource* OpenCurrent();
  bool DiskPasses(unsigned volume);
  // The insert-disk prompt, then the disk the user put in: the first medium
  // of the drive that passes the checks, else the next one.
  void AskForDisk(unsigned volume);

  InstallContext& context_;
  ProductLibrary& library_;
  ScopedHandle handle_;
  std::unique_ptr<DosFileByteSource> source_;
};

}  // namespace qm
