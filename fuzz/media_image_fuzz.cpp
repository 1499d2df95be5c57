// libFuzzer entry: any byte string is a disk image file (FAT, ISO 9660 or
// zip, told by its content); an image that breaks a promise of the mount
// aborts with what happened.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media_image_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string finding;
  if (!qm::fuzz::CheckMediaImageInput(data, size, &finding)) {
    std::fprintf(stderr, "media image finding: %s\n", finding.c_str());
    std::abort();
  }
  return 0;
}
