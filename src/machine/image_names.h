// Names read from a disk image are outside input: each must stay inside the
// medium's cache folder and be distinct from its neighbours even where the
// host tells case apart and DOS does not.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The components of a member name ('/' or '\' between them, one trailing
// separator allowed for a directory), or nullopt with `problem` set: empty
// names, ".", "..", absolute names, drive letters and control characters are
// refused.
std::optional<std::vector<std::string>> ImageMemberPath(std::string_view name, std::string& problem);

// The names of one image seen so far, compared without case.
class ImageNameSet {
 public:
  // Adds a member and its parent directories; false with `problem` set when
  // it clashes with one already there (a second file of that name, or names
  // differing only in case).
  bool Add(const std::vector<std::string>& components, bool isDirectory, std::string& problem);

 private:
  struct Seen {
    std::string exact;
    bool directory = false;
  };
  std::map<std::string, Seen> seen_;  // by the upper-case path
};

// A name from an image as a report may quote it on its one line: control
// characters shown as \xNN, and a very long name cut with "...".
std::string ShownName(std::string_view name);

// The components joined with '/'.
std::string JoinMemberPath(const std::vector<std::string>& components);

}  // namespace qm
