/*
 * Opens a library from a byte source by finding its section offsets, then reading the directory
 * and the header behind them. Each form has its own entry that fills the offsets, and both end in
 * one shared step that reads the directory before the header. The general entry picks the appended
 * form when the trailer's data and directory tags are really in place. A result starts as "not a
 * library", so returning early with it untouched reports exactly that.
 */
#include "library/library_reader.h"

namespace qm {

namespace {

// An unreadable directory leaves the switch and shares the final return with values outside the
// list.
LibraryOpenStatus FromDirectory(DirectoryStatus status) {
  switch (status) {
    case DirectoryStatus::kOk: return LibraryOpenStatus::kOk;
    case DirectoryStatus::kBadLength: return LibraryOpenStatus::kBadDirectoryLength;
    case DirectoryStatus::kNoDirectoryTag: return LibraryOpenStatus::kNoDirectoryTag;
    case DirectoryStatus::kNoMembers: return LibraryOpenStatus::kNoMembers;
    case DirectoryStatus::kUnreadable: break;
  }
  return LibraryOpenStatus::kUnreadableDirectory;
}

// Needs the header and directory offsets already set in the result passed in. On failure the image
// stays partly filled, so callers must test the status before using it.
LibraryOpenResult ReadDirectoryAndHeader(const ByteSource& file, LibraryOpenResult result) {
  LibraryImage& image = result.image;
  DirectoryReadResult directory = ReadDirectory(file, image.offsets.header, image.offsets.directory);
  result.status = FromDirectory(directory.status);
  if (result.status != LibraryOpenStatus::kOk) return result;
  image.members = std::move(directory.members);
  HeaderReadResult header = ReadLibraryHeader(file, image.offsets.header);
  if (header.status != HeaderReadStatus::kOk) {
    result.status = LibraryOpenStatus::kUnreadableHeader;
    return result;
  }
  image.header = std::move(header.header);
  image.firstVolumeLimit = image.offsets.directory;
  return result;
}

}  // namespace

std::string DescribeOpenStatus(LibraryOpenStatus status) {
  switch (status) {
    case LibraryOpenStatus::kOk: return "a library";
    case LibraryOpenStatus::kNotALibrary: return "not a product library (no library offsets or trailer)";
    case LibraryOpenStatus::kBadDirectoryLength:
      return "directory length is not a multiple of 55 bytes (error 247)";
    case LibraryOpenStatus::kNoDirectoryTag: return "no \"[PVM]\" directory tag at the directory offset (error 235)";
    case LibraryOpenStatus::kNoMembers: return "the directory holds no member records (error 49)";
    case LibraryOpenStatus::kUnreadableDirectory: return "the directory cannot be read: the file is cut short";
    case LibraryOpenStatus::kUnreadableHeader: return "the library header cannot be read: the file is cut short";
  }
  return "unknown status";
}

LibraryOpenResult ReadSeparateLibrary(const ByteSource& file) {
  LibraryOpenResult result;
  std::optional<LibraryOffsets> offsets = ReadLibraryFileOffsets(file);
  if (!offsets) return result;
  result.image.form = LibraryForm::kSeparateFile;
  result.image.offsets = *offsets;
  return ReadDirectoryAndHeader(file, std::move(result));
}

LibraryOpenResult ReadAppendedLibrary(const ByteSource& file) {
  LibraryOpenResult result;
  std::optional<TrailerLocation> location = LocateLibraryTrailer(file);
  if (!location || !ExamineAppendedContents(file, *location).library) return result;
  result.image.form = LibraryForm::kAppended;
  result.image.trailer = location;
  result.image.offsets = location->trailer.offsets;
  // Appended members store offsets counted from behind the data tag. With P = 1000, stored offset
  // 0 means file byte 1006. The separate form counts the tag in its stored offsets, so its base
  // stays 0.
  result.image.dataBase = std::uint64_t{location->trailer.offsets.data} + kDataTagSize;
  return ReadDirectoryAndHeader(file, std::move(result));
}

// A trailer whose tags do not check out is no error here: the file still gets its chance as a
// separate library.
LibraryOpenResult ReadAnyLibrary(const ByteSource& file) {
  std::optional<TrailerLocation> location = LocateLibraryTrailer(file);
  if (location && ExamineAppendedContents(file, *location).library) return ReadAppendedLibrary(file);
  return ReadSeparateLibrary(file);
}

}  // namespace qm
