// Opening a product library: a separate ".PVL" or first volume file (four
// offsets at its end) or the appended form behind an installer (the
// trailer), with its header and directory read and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/byte_source.h"
#include "library/library_directory.h"
#include "library/library_header.h"
#include "library/library_trailer.h"
#include "library/member_record.h"

namespace qm {

enum class LibraryForm { kSeparateFile, kAppended };

struct LibraryImage {
  LibraryForm form = LibraryForm::kSeparateFile;
  LibraryOffsets offsets;
  std::optional<TrailerLocation> trailer;  // the appended form
  LibraryHeader header;
  std::vector<MemberRecord> members;
  // Added to a member's stored offset: P + 6 in the appended form, else 0.
  std::uint64_t dataBase = 0;
  // Reads on the first volume stop here until another volume is opened: the
  // member data ends where the directory begins.
  std::uint64_t firstVolumeLimit = 0;
};

enum class LibraryOpenStatus {
  kOk,
  kNotALibrary,         // too short for the offsets, or no trailer with library data
  kBadDirectoryLength,  // 247
  kNoDirectoryTag,      // 235
  kNoMembers,           // 49
  kUnreadableDirectory, // message 171
  kUnreadableHeader,
};

struct LibraryOpenResult {
  LibraryOpenStatus status = LibraryOpenStatus::kNotALibrary;
  LibraryImage image;
};

// A one-line explanation of a status, for the maker tool.
std::string DescribeOpenStatus(LibraryOpenStatus status);

LibraryOpenResult ReadSeparateLibrary(const ByteSource& file);
LibraryOpenResult ReadAppendedLibrary(const ByteSource& file);
// The appended form when the file ends with a trailer that announces library
// data, the separate form otherwise.
LibraryOpenResult ReadAnyLibrary(const ByteSource& file);

}  // namespace qm
