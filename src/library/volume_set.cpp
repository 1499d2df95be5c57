/*
 * Presents the volumes of a library as one stream of member data. BeginMember selects a volume and
 * a position, and Read then moves through the volumes by way of MakeCurrent, which keeps the
 * source, volume number and limit in step. BeginMember must succeed before Read can deliver a
 * member's bytes.
 */
#include "library/volume_set.h"

#include <algorithm>
#include <cstdio>

namespace qm {

std::string VolumeFilePath(std::string_view firstVolumePath, unsigned volume) {
  char digits[8];
  // The remainder keeps the suffix at three digits, so volume 1002 gives "002".
  std::snprintf(digits, sizeof digits, "%03u", volume % 1000);
  std::string path(firstVolumePath.substr(0, firstVolumePath.size() - std::min<std::size_t>(3, firstVolumePath.size())));
  return path + digits;
}

LibraryDataReader::LibraryDataReader(VolumeAccess& access, const LibraryImage& image)
    : access_(access), image_(image), limit_(image.firstVolumeLimit) {}

bool LibraryDataReader::MakeCurrent(unsigned volume) {
  // An appended library has one volume, the installer's own file.
  if (image_.form == LibraryForm::kAppended && volumeOpened_) return true;
  if (volume == currentVolume_) {
    // The first volume is opened only when needed; its limit was already set by the constructor.
    if (source_ == nullptr) source_ = access_.OpenVolume(volume);
    volumeOpened_ = source_ != nullptr;
    return volumeOpened_;
  }
  if (volume < 1 || volume > image_.header.VolumeCount()) return false;
  // Cleared before the switch, so a failed open leaves Read without a source. The old volume
  // number stays, and asking for that volume again reopens it.
  source_ = nullptr;
  const ByteSource* source = access_.OpenVolume(volume);
  if (source == nullptr) return false;
  source_ = source;
  currentVolume_ = volume;
  limit_ = VolumeSpan(image_.header, volume);
  volumeOpened_ = true;
  return true;
}

bool LibraryDataReader::BeginMember(const MemberRecord& member) {
  if (!MakeCurrent(member.volume)) return false;
  position_ = image_.dataBase + member.dataOffset;
  return true;
}

std::size_t LibraryDataReader::Read(std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size() && source_ != nullptr) {
    std::size_t wanted = into.size() - done;
    // With position 900, limit 1000 and 300 bytes wanted, this pass takes 100 and the next takes
    // 200 from the following volume's start.
    if (position_ + wanted > limit_) {
      wanted = position_ < limit_ ? static_cast<std::size_t>(limit_ - position_) : 0;
    }
    std::size_t got = ReadAvailable(*source_, position_, into.subspan(done, wanted));
    done += got;
    position_ += got;
    // A volume shorter than its span ends the read; going on would join bytes that are not
    // adjacent in the stream.
    if (got < wanted || done == into.size()) break;
    // An appended library ends where its directory begins; nothing follows.
    if (image_.form == LibraryForm::kAppended) break;
    // The current volume ends here: go on at the start of the next one.
    if (!MakeCurrent(currentVolume_ + 1)) break;
    position_ = 0;
  }
  return done;
}

}  // namespace qm
