/*
 * Splits a file's bytes into lines and joins them again, so that lines nobody edits come back with
 * the line ends they had. Insert, Erase and SetText keep sectionStart on the same line while the
 * list grows or shrinks, and set changed. Code that alters lines directly has to see to both
 * itself.
 */
#include "sysfiles/line_list.h"

#include "base/ascii_text.h"

namespace qm {

LineList LineList::FromBytes(std::string_view bytes) {
  LineList list;
  bool endSeen = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    EditLine line;
    if (lf == std::string_view::npos) {
      line.text = std::string(bytes.substr(start));
      start = bytes.size();
    } else {
      // The test against start keeps the look back inside this line.
      const bool crlf = lf > start && bytes[lf - 1] == '\r';
      line.text = std::string(bytes.substr(start, lf - start - (crlf ? 1 : 0)));
      line.end = crlf ? "\r\n" : "\n";
      // The first line end found decides what new lines get; without one, CR LF stays.
      if (!endSeen) list.lineEnd = line.end;
      endSeen = true;
      start = lf + 1;
    }
    list.lines.push_back(std::move(line));
  }
  if (list.lines.empty()) list.lines.push_back(EditLine{"", "", true});
  return list;
}

LineList LineList::Empty() {
  LineList list;
  list.missing = true;
  return list;
}

std::string LineList::ToBytes() const {
  std::string bytes;
  // Placeholders at the end are left out of the count, so a last line without a line end stays
  // that way: "A" followed by a placeholder is written as "A".
  std::size_t last = lines.size();
  while (last > 0 && lines[last - 1].placeholder) --last;
  for (std::size_t i = 0; i < last; ++i) {
    const EditLine& line = lines[i];
    if (line.placeholder) continue;
    bytes += line.text;
    bytes += line.end.empty() && i + 1 < last ? lineEnd : line.end;
  }
  return bytes;
}

std::size_t LineList::SectionEnd() const {
  if (!sectionActive) return lines.size();
  // sectionStart lies past the section's own header, so the first header met belongs to the next
  // section.
  for (std::size_t i = sectionStart; i < lines.size(); ++i) {
    if (IsSectionHeader(lines[i].text)) return i;
  }
  return lines.size();
}

void LineList::Insert(std::size_t index, std::string text) {
  if (index > lines.size()) index = lines.size();
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), EditLine{std::move(text), lineEnd, false});
  // A line inserted exactly at sectionStart does not move it and so joins the section.
  if (index < sectionStart) ++sectionStart;
  changed = true;
}

void LineList::Erase(std::size_t index) {
  if (index >= lines.size()) return;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < sectionStart) --sectionStart;
  if (sectionStart > lines.size()) sectionStart = lines.size();
  changed = true;
}

void LineList::SetText(std::size_t index, std::string text) {
  EditLine& line = lines[index];
  // A placeholder set to an empty text goes on, since it becomes a real blank line.
  if (line.text == text && !line.placeholder) return;
  line.text = std::move(text);
  line.placeholder = false;
  changed = true;
}

bool IsSectionHeader(std::string_view text) {
  const std::string_view rest = SkipBlanksAndTabs(text);
  return !rest.empty() && rest[0] == '[' && rest.find(']') != std::string_view::npos;
}

}  // namespace qm
