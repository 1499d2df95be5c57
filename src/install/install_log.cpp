/*
 * Appends text lines to a log file that stays open between calls. Open must succeed before
 * anything is written; Failure writes its text and closes the log, after which writes do nothing
 * until the next Open.
 */
#include "install/install_log.h"

#include <cstdio>

namespace qm {

namespace {

// One field of the date line: two digits (three for years from 2000), and
// two blanks for 0, as the log has always shown them.
std::string Field(unsigned value) {
  if (value == 0) return "  ";
  char text[8];
  std::snprintf(text, sizeof text, "%02u", value);
  return text;
}

}  // namespace

std::string LogDateLine(std::uint16_t dosDate, std::uint16_t dosTime, std::uint32_t size) {
  // A date of 0x1B45 and a time of 0xBD6C give 10/05/93 and 23:43:24. DOS counts years from 1980
  // and stores seconds halved, so odd seconds cannot appear.
  const unsigned month = (dosDate >> 5) & 0x0F;
  const unsigned day = dosDate & 0x1F;
  const unsigned year = ((dosDate >> 9) & 0x7F) + 80;
  const unsigned hour = (dosTime >> 11) & 0x1F;
  const unsigned minute = (dosTime >> 5) & 0x3F;
  const unsigned second = (dosTime & 0x1F) * 2;
  return "  " + Field(month) + "/" + Field(day) + "/" + Field(year) + "  " + Field(hour) + ":" + Field(minute) + ":" +
         Field(second) + "  " + std::to_string(size);
}

bool InstallLog::Open(std::string_view path) {
  Close();
  DosResult<DosHandle> opened = files_.Open(path, DosAccess::kReadWrite);
  // Creating comes second because DOS empties an existing file when it is created anew.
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
  // With no open log the line is dropped, so callers need not test IsOpen first.
  if (!handle_) return;
  std::string line(text);
  line += "\r\n";
  files_.Write(*handle_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

}  // namespace qm
