// The DOS names of recently listed host directories. Finding a name that is
// not there in its upper-case spelling means listing the directory (another
// spelling may stand for it); an installer that creates a thousand files in
// one folder would list it thousands of times. The listing is kept while the
// directory's change stamp is the one it was taken at, and the file system
// keeps it up to date for its own creates, renames and deletes (a change by
// another program in the same instant as one of those is seen only once the
// directory changes again).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class DirectoryNames {
 public:
  struct Listing {
    std::map<std::string, std::string> names;  // DOS name -> host name
    bool collided = false;  // two host spellings stood for one DOS name
  };

  // The host name of dosName in the directory open as dirFd: from the kept
  // listing when the directory is unchanged, else from list(), which is kept.
  std::optional<std::string> Find(int dirFd, const std::string& dosName,
                                   const std::function<Listing()>& list);
  // This file system made (hostName) or removed (nullopt) dosName in the
  // directory: a kept listing follows, and takes the directory's new stamp.
  void Note(int dirFd, const std::string& dosName, const std::optional<std::string>& hostName);

 private:
  struct Entry {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    struct timespec changed {};
    Listing listing;
  };
  Entry* Kept(const struct stat& info);

  static constexpr std::size_t kKept = 16;
  std::vector<Entry> entries_;  // most recent last
};

}  // namespace qm
