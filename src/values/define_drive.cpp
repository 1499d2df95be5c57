/*
 * Turns the script's words into one drive map row, built aside and stored at the end.
 */
#include "values/define_drive.h"

#include <cctype>

#include "base/ascii_text.h"

namespace qm {
namespace {

// The word's first characters equal the keyword, case aside.
bool StartsWithKeyword(std::string_view word, std::string_view keyword) {
  if (word.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    // Just the word is lowered, so keywords must be passed in lower case.
    if (std::tolower(static_cast<unsigned char>(word[i])) != keyword[i]) return false;
  }
  return true;
}

}  // namespace

int DefineDrive(DriveMap& drives, std::span<const std::string_view> arguments) {
  if (arguments.empty() || arguments[0].size() < 2) return kDefineDriveBadArgument;
  const std::string_view first = arguments[0];
  // The argument runs to the end of the line, so "D remote" passes while "D" alone or "D:" does
  // not.
  if (!DriveIndex(first[0]) || !IsWhiteSpace(first[1])) return kDefineDriveBadArgument;
  DriveRow row{DriveClass::kPresent, DriveType::kUnknown};
  // Class and type are set separately, so "remote" and "fixed" can both apply; words after the
  // ninth are ignored.
  for (std::size_t n = 1; n < arguments.size() && n < 10; ++n) {
    const std::string_view word = arguments[n];
    if (StartsWithKeyword(word, "local")) row.driveClass = DriveClass::kLocal;
    else if (StartsWithKeyword(word, "remote")) row.driveClass = DriveClass::kRemote;
    else if (StartsWithKeyword(word, "absent")) row.driveClass = DriveClass::kAbsent;
    else if (StartsWithKeyword(word, "fixed")) row.type = DriveType::kFixedDrive;
    else if (StartsWithKeyword(word, "removeable")) row.type = DriveType::kFloppyOrRemovable;
  }
  drives.SetRow(first[0], row);
  return 0;
}

}  // namespace qm
