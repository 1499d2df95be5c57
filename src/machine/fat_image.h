// FAT images (floppy and superfloppy hard-disk images without a partition
// table) read with Debian's mtools: the boot sector's parameter block is read
// here, the directories and files by mattrib and mcopy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "machine/media_image.h"

namespace qm {

// The parameter block of a boot sector, or nullopt with `problem` set when it
// does not describe a FAT12 or FAT16 volume.
std::optional<ImageGeometry> ParseFatBootSector(std::span<const std::uint8_t> sector, std::string& problem);

// Whether a first sector looks like a FAT boot sector at all (a jump or the
// 55AAh signature, a sector size, a media byte); ParseFatBootSector then
// tells what is wrong with it, if anything.
bool LooksLikeFatBootSector(std::span<const std::uint8_t> sector);

// The volume label of the root directory's label entry, else the boot
// sector's (FAT12/16 extended parameter block); nullopt when there is none.
std::optional<std::string> FatVolumeLabel(const std::filesystem::path& image, const ImageGeometry& geometry);

ImageMount MountFatImage(const std::filesystem::path& image, const std::filesystem::path& cache);

}  // namespace qm
