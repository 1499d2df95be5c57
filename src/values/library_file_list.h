// The rows FileListFromLibrary shows for the members of a product library.
#pragma once

#include <span>
#include <vector>

#include "library/member_record.h"
#include "values/value_services.h"

namespace qm {

// One row per member in directory order: its name, its unpacked size and its
// stored DOS date and time.
std::vector<ListedFile> LibraryFileList(std::span<const MemberRecord> members);

}  // namespace qm
