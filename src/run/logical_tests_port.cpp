/*
 * Searches a condition text for the name of a logical test, trying the whole table at one position
 * before moving to the next, so the leftmost name wins over table order.
 */
#include "run/logical_tests_port.h"

#include <array>

#include "base/ascii_text.h"

namespace qm {
namespace {

constexpr std::array<std::string_view, 63> kNames = {
    "808X", "8018X", "80186", "80286", "80386", "80486", "CGA",
    "COPYFILESINPROGRESS", "GETQUEDFILESINPROGRESS", "DETERMINEINSTALLATIONDRIVEINPROGRESS",
    "DETERMINEINSTALLATIONDIRECTORYINPROGRESS", "MODIFYTEXTFILEINPROGRESS", "MODIFYAUTOEXECBATINPROGRESS",
    "MODIFYCONFIGSYSINPROGRESS", "MODIFYSTARTUPCMDINPROGRESS", "ANSILOADED", "AUTOEXECBATMODIFIED",
    "BOOTFILESMODIFIED", "COMPORTPRESENT", "CONFIGSYSMODIFIED", "TEXTFILEMODIFIED", "WININIMODIFIED",
    "APPENDLOADED", "ASSIGNLOADED", "SHARELOADED", "DIRECTORYALLOWABLE", "DIRECTORYEXISTS",
    "DIRECTORYISEMPTY", "DRIVECLASSOF", "DRIVEISBERNOULLI", "DRIVEISCDROM", "DRIVEISPRESENT",
    "DRIVEISRAM", "DRIVEISREADY", "DRIVEISREMOTE", "DRIVEISREMOVABLE", "DRIVEISREMOVEABLE", "EGA",
    "ESCAPED", "ENHANCEDKEYBOARD", "FILEEXISTS", "FILEISINLIBRARY", "HGC", "HGCPLUS", "HERCULESINCOLOR",
    "MATHCOPROCESSORPRESENT", "MCGA", "MDA", "MEDIACLASSOF", "MEDIACOUNT", "MEDIAISEMPTY",
    "MEDIAISFORMATTED", "MEDIAISWRITEPROTECTED", "MICROCHANNEL", "MOUSEDRIVERLOADED", "NETWORK",
    "NOVELLLOADED", "OS2", "PGA", "PGC", "PRINTERPORTPRESENT", "VGA", "WINDOWS",
};

}  // namespace

std::span<const std::string_view> LogicalTestNames() { return kNames; }

// The result is a view into the static table, not into text, so it stays valid after the text
// changes and has the table's upper-case spelling.
std::string_view FindLogicalTestName(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string_view rest = text.substr(at);
    for (std::string_view name : kNames) {
      if (!StartsWithNoCase(rest, name)) continue;
      // The check on what follows passes over HGC in HGCPLUS and lets the loop reach the longer
      // name. Nothing checks what stands before, so XVGA yields VGA from its second character.
      if (rest.size() == name.size() || IsWhiteSpace(rest[name.size()])) return name;
    }
  }
  return {};
}

}  // namespace qm
