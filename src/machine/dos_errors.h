// DOS error codes as the file, directory and drive services return them, and a
// small result type that carries either a value or such a code.
#pragma once

#include <cstdint>
#include <utility>
#include <variant>

namespace qm {

enum class DosError : std::uint16_t {
  kNone = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidAccess = 12,
  kInvalidData = 13,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kDriveNotReady = 21,
  kSeekError = 25,
  kGeneralFailure = 31,
  kFileExists = 80,
  kCannotMake = 82,
};

constexpr std::uint16_t DosErrorCode(DosError error) { return static_cast<std::uint16_t>(error); }

// The full answer of the extended-error query (INT 21h 59h): the code and the
// class, suggested action and locus that DOS pairs with it.
struct ExtendedError {
  DosError code = DosError::kNone;
  std::uint8_t errorClass = 0;  // BH
  std::uint8_t action = 0;      // BL
  std::uint8_t locus = 0;       // CH
};

ExtendedError DescribeDosError(DosError error);

// Either a value or a DOS error code (never kNone).
template <typename T>
class DosResult {
 public:
  DosResult(T value) : state_(std::move(value)) {}                  // NOLINT: implicit on purpose
  DosResult(DosError error) : state_(error) {}                      // NOLINT: implicit on purpose

  bool Ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return Ok(); }
  DosError Error() const { return Ok() ? DosError::kNone : std::get<DosError>(state_); }
  const T& Value() const& { return std::get<T>(state_); }
  T& Value() & { return std::get<T>(state_); }
  T&& Value() && { return std::get<T>(std::move(state_)); }
  const T& operator*() const& { return Value(); }
  T& operator*() & { return Value(); }
  const T* operator->() const { return &Value(); }
  T* operator->() { return &Value(); }

 private:
  std::variant<T, DosError> state_;
};

}  // namespace qm
