// The installation log: each logged copy run appends a separator line, then
// per installed file its path and a line with its date, time and size, and
// the error or interruption that stopped the logging. Lines end in CR LF, as
// a DOS text stream writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace qm {

inline constexpr int kLogNotOpenMessage = 164;  // "File %1 not open"
inline constexpr std::string_view kDefaultLogName = "\\LOGFILE";

// "  10/05/93  23:43:24  1234": month, day, year - 1900, hour, minute and
// seconds of a DOS date and time, two digits each and two blanks for 0, then
// the size.
std::string LogDateLine(std::uint16_t dosDate, std::uint16_t dosTime, std::uint32_t size);

class InstallLog {
 public:
  explicit InstallLog(DosFileSystem& files) : files_(files) {}
  ~InstallLog() { Close(); }
  InstallLog(const InstallLog&) = delete;
  InstallLog& operator=(const InstallLog&) = delete;

  // Opens path for appending (made when missing) and writes the separator.
  bool Open(std::string_view path);
  bool IsOpen() const { return handle_.has_value(); }
  void Target(std::string_view path);
  void DateLine(std::uint16_t dosDate, std::uint16_t dosTime, std::uint32_t size);
  // Five blanks and the text, then the log closes for the rest of the run.
  void Failure(std::string_view text);
  void Close();

 private:
  void Write(std::string_view text);

  DosFileSystem& files_;
  std::optional<DosHandle> handle_;
};

}  // namespace qm
