#include "install/install_log.h"

#include <cstdio>

namespace qm {

std::string LogDateLine(std::uint16_t dosDate, std::uint16_t dosTime, std::uint32_t size) {
  const unsigned month = (dosDate >> 5) & 0x0F;
  const unsigned day = dosDate & 0x1F;
  const unsigned year = ((dosDate >> 9) & 0x7F) + 80;
  const unsigned hour = (dosTime >> 11) & 0x1F;
  const unsigned minute = (dosTime >> 5) & 0x3F;
  const unsigned second = (dosTime & 0x1F) * 2;
  char line[80];
  std::snprintf(line, sizeof line, "  %02.0u/%02.0u/%02.0u  %02.0u:%02.0u:%02.0u  %ld", month, day, year, hour, minute,
                second, static_cast<long>(size));
  return line;
}

bool InstallLog::Open(std::string_view path) {
  Close();
  DosResult<DosHandle> opened = files_.Open(path, DosAccess::kReadWrite);
  if (!opened) opened = files_.Create(path);
  if (!opened) return false;
  handle_ = *opened;
  files_.Seek(*handle_, 0, DosSeek::kFromEnd);
  Write("==========");
  return true;
}

void InstallLog::Target(std::string_view path) { Write(path); }

void InstallLog::DateLine(std::uint16_t dosDate, std::uint16_t dosTime, std::uint32_t size) {
  Write(LogDateLine(dosDate, dosTime, size));
}

void InstallLog::Failure(std::string_view text) {
  Write("     " + std::string(text));
  Close();
}

void InstallLog::Close() {
  if (!handle_) return;
  files_.Close(*handle_);
  handle_.reset();
}

void InstallLog::Write(std::string_view text) {
  if (!handle_) return;
  std::string line(text);
  line += "\r\n";
  files_.Write(*handle_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

}  // namespace qm
