/*
 * Finds host names for DOS names from up to sixteen kept directory listings, identified by device
 * and inode and used only while both the modification and change times match. Find lists again on
 * a mismatch. Note applies one known change and adopts the new times, so it must be called after
 * that change is on disk.
 */
#include "machine/directory_names.h"

#include <algorithm>

namespace qm {
namespace {

bool Same(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

DirectoryNames::Entry* DirectoryNames::Kept(const struct stat& info) {
  for (Entry& entry : entries_) {
    if (entry.device == info.st_dev && entry.inode == info.st_ino) return &entry;
  }
  return nullptr;
}

std::optional<std::string> DirectoryNames::Find(int dirFd, const std::string& dosName,
                                                const std::function<Listing()>& list) {
  struct stat info {};
  if (::fstat(dirFd, &info) != 0) {
    // Without a stamp the listing cannot be checked later, so it serves this one call and is not
    // kept.
    const Listing listing = list();
    auto found = listing.names.find(dosName);
    return found == listing.names.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  Entry* entry = Kept(info);
  if (entry == nullptr || !Same(entry->modified, info.st_mtim) || !Same(entry->changed, info.st_ctim)) {
    if (entry == nullptr) {
      if (entries_.size() >= kKept) entries_.erase(entries_.begin());
      entries_.push_back(Entry{});
      entry = &entries_.back();
    }
    entry->device = info.st_dev;
    entry->inode = info.st_ino;
    // The times come from before list() runs, so a change made during the listing leaves a
    // differing stamp and causes another listing.
    entry->modified = info.st_mtim;
    entry->changed = info.st_ctim;
    entry->listing = list();
  }
  auto found = entry->listing.names.find(dosName);
  return found == entry->listing.names.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void DirectoryNames::Note(int dirFd, const std::string& dosName, const std::optional<std::string>& hostName) {
  struct stat info {};
  if (::fstat(dirFd, &info) != 0) return;
  Entry* entry = Kept(info);
  if (entry == nullptr) return;
  if (hostName) {
    entry->listing.names[dosName] = *hostName;
  } else if (entry->listing.collided) {
    // Another spelling of the name may come to light: list again next time.
    entries_.erase(entries_.begin() + (entry - entries_.data()));
    return;
  } else {
    entry->listing.names.erase(dosName);
  }
  // Without the new stamp, the next Find would take this change for a foreign one and list again.
  entry->modified = info.st_mtim;
  entry->changed = info.st_ctim;
}

}  // namespace qm
