/*
 * Copies each library member record into a listing row in the given order, so an empty span gives
 * an empty list.
 */
#include "values/library_file_list.h"

namespace qm {

std::vector<ListedFile> LibraryFileList(std::span<const MemberRecord> members) {
  std::vector<ListedFile> rows;
  rows.reserve(members.size());
  for (const MemberRecord& member : members) {
    ListedFile row;
    row.name = member.name;
    row.size = member.unpackedSize;
    row.stamp.date = member.date;
    row.stamp.time = member.time;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace qm
