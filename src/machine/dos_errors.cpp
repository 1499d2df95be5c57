/*
 * Pairs a DOS error code with the class, suggested action and locus of the extended-error answer.
 * The switch gives each group of related codes its own triple; codes that break out of it, and
 * values outside the enumeration, share the closing answer of application class, abort and unknown
 * locus.
 */
#include "machine/dos_errors.h"

namespace qm {
namespace {

// Error classes, suggested actions and loci of the extended-error answer.
enum : std::uint8_t {
  // These numbers are handed to DOS programs as they stand, so they must not be renumbered.
  kClassOutOfResource = 1, kClassAuthorization = 3, kClassHardware = 5, kClassApplication = 7,
  kClassNotFound = 8, kClassMedia = 11, kClassExists = 12, kClassUnknown = 13,
};
enum : std::uint8_t { kActRetry = 1, kActAbort = 4, kActUser = 3, kActIntervene = 7 };
enum : std::uint8_t { kLocUnknown = 1, kLocBlock = 2 };

}  // namespace

ExtendedError DescribeDosError(DosError error) {
  // Captures the queried code, so the answer always repeats the code it was asked about.
  auto make = [error](std::uint8_t c, std::uint8_t a, std::uint8_t l) {
    return ExtendedError{error, c, a, l};
  };
  switch (error) {
    case DosError::kNone: return ExtendedError{};
    case DosError::kFileNotFound:
    case DosError::kPathNotFound:
    case DosError::kInvalidDrive:
    case DosError::kNoMoreFiles: return make(kClassNotFound, kActUser, kLocBlock);
    case DosError::kTooManyOpenFiles: return make(kClassOutOfResource, kActAbort, kLocUnknown);
    case DosError::kAccessDenied:
    case DosError::kCurrentDirectory: return make(kClassAuthorization, kActUser, kLocBlock);
    case DosError::kNotSameDevice: return make(kClassUnknown, kActUser, kLocBlock);
    case DosError::kWriteProtected: return make(kClassMedia, kActIntervene, kLocBlock);
    case DosError::kDriveNotReady: return make(kClassHardware, kActIntervene, kLocBlock);
    case DosError::kSeekError: return make(kClassHardware, kActRetry, kLocBlock);
    case DosError::kGeneralFailure: return make(kClassUnknown, kActAbort, kLocUnknown);
    case DosError::kFileExists: return make(kClassExists, kActUser, kLocBlock);
    case DosError::kCannotMake: return make(kClassOutOfResource, kActAbort, kLocBlock);
    // Listed without a default case, so that a compiler can warn when a new DosError has no line
    // here.
    case DosError::kInvalidFunction:
    case DosError::kInvalidHandle:
    case DosError::kInvalidAccess:
    case DosError::kInvalidData: break;
  }
  return make(kClassApplication, kActAbort, kLocUnknown);
}

}  // namespace qm
