/*
 * Turns drive letters and indexes into checked slots of a 26-row table, and counts and names what
 * the rows hold. Letter access goes through DriveIndex, while index access tests the range itself,
 * so no lookup leaves rows_. SetRow replaces class and type together; SetClass and SetType each
 * leave the other half as it was.
 */
#include "values/drive_map.h"

namespace qm {

// Both cases map to the same slot: 'C' and 'c' give 2.
std::optional<int> DriveIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return std::nullopt;
}

DriveRow DriveMap::Row(char letter) const {
  std::optional<int> index = DriveIndex(letter);
  // An invalid letter yields a default row, absent and unknown, so callers can't tell it from a
  // drive that isn't there.
  return index ? rows_[static_cast<std::size_t>(*index)] : DriveRow{};
}

DriveRow DriveMap::RowAt(int index) const {
  if (index < 0 || index >= kDriveLetterCount) return DriveRow{};
  return rows_[static_cast<std::size_t>(index)];
}

void DriveMap::SetRow(char letter, DriveRow row) {
  if (std::optional<int> index = DriveIndex(letter)) rows_[static_cast<std::size_t>(*index)] = row;
}

void DriveMap::SetRowAt(int index, DriveRow row) {
  if (index >= 0 && index < kDriveLetterCount) rows_[static_cast<std::size_t>(index)] = row;
}

void DriveMap::SetClass(char letter, DriveClass driveClass) {
  if (std::optional<int> index = DriveIndex(letter)) rows_[static_cast<std::size_t>(*index)].driveClass = driveClass;
}

void DriveMap::SetType(char letter, DriveType type) {
  if (std::optional<int> index = DriveIndex(letter)) rows_[static_cast<std::size_t>(*index)].type = type;
}

int DriveMap::PresentCount() const {
  int count = 0;
  for (const DriveRow& row : rows_) count += row.driveClass != DriveClass::kAbsent ? 1 : 0;
  return count;
}

int DriveMap::RemoteCount() const {
  int count = 0;
  for (const DriveRow& row : rows_) count += row.driveClass == DriveClass::kRemote ? 1 : 0;
  return count;
}

std::string_view DriveClassName(DriveClass driveClass) {
  switch (driveClass) {
    case DriveClass::kAbsent: return "ABSENT";
    case DriveClass::kPresent: return "PRESENT";
    case DriveClass::kLocal: return "LOCAL";
    case DriveClass::kRemote: return "REMOTE";
  }
  // Reached only when the value is none of the enumerators, for example after a cast.
  return "ABSENT";
}

std::string_view DriveTypeName(DriveType type) {
  switch (type) {
    case DriveType::kUnknown: return "UNKNOWN";
    case DriveType::kFloppyOrRemovable: return "FLOPPY_OR_REMOVABLE";
    case DriveType::kFixedDrive: return "FIXED_DRIVE";
  }
  return "UNKNOWN";
}

}  // namespace qm
