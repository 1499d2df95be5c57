// A text file as a Modify block edits it: its lines, each with the line end
// it had, and the section the subcommands work in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct EditLine {
  std::string text;         // without its line end
  std::string end;          // "\r\n", "\n", or empty for a last line without one
  bool placeholder = false; // an empty stand-in that is never written
};

class LineList {
 public:
  // The lines of a file's bytes. A line ends at LF (a CR before it belongs
  // to the line end); an empty file gives one placeholder line.
  static LineList FromBytes(std::string_view bytes);
  // The list of a file that does not exist (or is not cloned).
  static LineList Empty();

  // The bytes to write: every line that is not a placeholder with its line
  // end; a line without one gets the file's line end when more follow.
  std::string ToBytes() const;

  std::vector<EditLine> lines;
  std::size_t sectionStart = 0;
  bool sectionActive = false;  // InSection chose a section
  bool missing = false;        // the file did not exist
  bool changed = false;
  std::string lineEnd = "\r\n";  // what new lines end with: the file's own kind

  // One past the section's last line: before the next "[...]" header while a
  // section is active, else the end of the list.
  std::size_t SectionEnd() const;
  // A new line with the file's line end, inserted before index.
  void Insert(std::size_t index, std::string text);
  void Erase(std::size_t index);
  // Sets a line's text, counting a change only when it differs.
  void SetText(std::size_t index, std::string text);
};

// After leading blanks, "[" with a "]" later in the line.
bool IsSectionHeader(std::string_view text);

}  // namespace qm
