// The drive map: what the survey learned about each drive letter A: to Z:,
// a class and a type per letter. The drive selection, the logical tests and
// the boot-file editing read it; DefineDrive and ON DRIVE change rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

enum class DriveClass : std::uint8_t { kAbsent = 0, kPresent = 1, kLocal = 2, kRemote = 3 };
enum class DriveType : std::uint8_t { kUnknown = 0, kFloppyOrRemovable = 1, kFixedDrive = 2 };

inline constexpr int kDriveLetterCount = 26;

struct DriveRow {
  DriveClass driveClass = DriveClass::kAbsent;
  DriveType type = DriveType::kUnknown;
  bool operator==(const DriveRow&) const = default;
};

class DriveMap {
 public:
  // Every row ABSENT and UNKNOWN.
  void Clear() { rows_.fill(DriveRow{}); }

  // Rows by letter ('A'..'Z', lower case accepted) or by index (0 = A:).
  // Anything else reads as an absent drive and ignores writes.
  DriveRow Row(char letter) const;
  DriveRow RowAt(int index) const;
  void SetRow(char letter, DriveRow row);
  void SetRowAt(int index, DriveRow row);
  void SetClass(char letter, DriveClass driveClass);
  void SetType(char letter, DriveType type);

  bool IsPresent(char letter) const { return Row(letter).driveClass != DriveClass::kAbsent; }
  int PresentCount() const;  // rows whose class is not ABSENT
  int RemoteCount() const;   // rows of class REMOTE

  bool operator==(const DriveMap&) const = default;

 private:
  std::array<DriveRow, kDriveLetterCount> rows_{};
};

// 0 for 'A' (either case) up to 25 for 'Z'; nullopt for anything else.
std::optional<int> DriveIndex(char letter);

// The names the drive report writes: "ABSENT", "PRESENT", "LOCAL", "REMOTE";
// "UNKNOWN", "FLOPPY_OR_REMOVABLE", "FIXED_DRIVE".
std::string_view DriveClassName(DriveClass driveClass);
std::string_view DriveTypeName(DriveType type);

}  // namespace qm
