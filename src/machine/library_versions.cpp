/*
 * Joins the versions that curses and libarchive report at run time into one line.
 */
#include "machine/library_versions.h"

#include <archive.h>
#include <curses.h>

namespace qm {

std::string HostLibraryVersions() {
  std::string text = curses_version();  // "ncurses 6.4.20221231"
  if (text.rfind("ncurses ", 0) == 0) text.insert(7, "w");
  return text + ", " + archive_version_string();
}

}  // namespace qm
