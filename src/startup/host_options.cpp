/*
 * Turns the words of the command line into a HostOptionsResult and holds the usage and version
 * texts. ParseHostOptions works in passes: it sorts the words into host options and installer
 * words, joins each value to its option as name=value, lets CLI11 fill a Parsed, and converts
 * those raw strings into HostOptions. Checks on combinations come after that, when it is known
 * which options were given. The first problem found ends the parse with ok false, one line of text
 * and default options. kValueOptions and DefineOptions must agree on which options take a value.
 */
#include "startup/host_options.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <CLI/CLI.hpp>

#include "machine/library_versions.h"
#include "machine/machine_config.h"
#include "startup/startup_run.h"
#include "machine/machine_text.h"

#ifndef QUILLMAR_VERSION
// Used when the build defines no version. QUILLMAR_BUILD_TYPE and QUILLMAR_SANITIZED have no such
// fallback in this file.
#define QUILLMAR_VERSION "0.0.0"
#endif

namespace qm {
namespace {

// An option that takes a value but is missing here would be passed on alone, and a value written
// as the next word would land among the installer words. So each add_option name in DefineOptions
// stands here too, and the add_flag names do not.
constexpr std::string_view kValueOptions[] = {"--drive", "--media", "--machine", "--keys",
                                              "--keys-file", "--screen-log", "--record-keys",
                                              "--record", "--uninstall"};

// The whole name must match, so a misspelt --drives is handled like a flag and left for the parser
// to reject.
bool TakesValue(std::string_view name) {
  return std::find(std::begin(kValueOptions), std::end(kValueOptions), name) != std::end(kValueOptions);
}

// Parser messages may span lines, but the error of a HostOptionsResult is a single line: newlines
// become blanks and those at the end are cut.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::optional<char> LetterOf(std::string_view text) {
  // Only the first character is looked at, so "c" and "c=dos" both give C. Bytes above 0x7F are
  // turned away before isalpha, whose answer for them depends on the locale; the casts keep a
  // negative char out of the ctype calls, where it would be undefined.
  if (text.empty() || static_cast<unsigned char>(text[0]) > 0x7F || !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return std::nullopt;
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

// "L=REST" (also "L:=REST"); the letter and the rest.
std::optional<std::pair<char, std::string_view>> SplitLetter(std::string_view value) {
  auto letter = LetterOf(value);
  if (!letter) return std::nullopt;
  // For "c:=~/dos" the letter is C and the rest "~/dos"; "CD=x" fails, as the first letter must be
  // followed by = or :=. The rest may be empty, which both callers check, and it points into
  // value, so value must outlive it.
  std::string_view rest = value.substr(1);
  if (rest.starts_with(":")) rest.remove_prefix(1);
  if (!rest.starts_with("=")) return std::nullopt;
  return std::make_pair(*letter, rest.substr(1));
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Matches label= in any case, so LABEL=Disk1 counts as well. The 6 is the length of label= and
// must agree with the part that ParseLabelPart cuts off.
bool IsLabelPart(std::string_view part) {
  return part.size() >= 6 && std::equal(part.begin(), part.begin() + 6, "label=", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// The LABEL of a "label=LABEL" part; `option` names the option and its value in errors.
bool ParseLabelPart(std::string_view part, const std::string& option, std::optional<std::string>& label,
                    std::string& error) {
  // The callers work from the end, so of two labels the right one is stored and the left one
  // raises this error.
  if (label) {
    error = option + ": the label is given twice";
    return false;
  }
  // The part must have passed IsLabelPart; on one shorter than six characters substr would throw.
  auto text = Cp437FromUtf8Text(part.substr(6));
  if (!text) {
    error = option + ": the label has characters that code page 437 does not have";
    return false;
  }
  // Measured after the conversion, when each character is one byte: an accented letter of two
  // UTF-8 bytes counts once towards the 11.
  if (text->empty() || text->size() > 11) {
    error = option + ": a volume label has 1 to 11 characters";
    return false;
  }
  label = *text;
  return true;
}

// --drive L=DIR[,KIND][,label=LABEL]. KIND and label are read from the end, so
// a directory may itself hold commas.
bool ParseDriveValue(std::string_view value, HostDriveRequest& drive, std::string& error) {
  auto split = SplitLetter(value);
  const std::string option = "--drive " + Quoted(value);
  const std::string usage = option + ": expected L=DIR[,KIND][,label=LABEL]";
  if (!split) {
    error = usage;
    return false;
  }
  drive.letter = split->first;
  std::string_view rest = split->second;
  bool haveKind = false;
  // Each round looks at the part after the last comma, so kind and label may come in either order.
  // With "D=/a,b,cdrom,label=X" the label is cut off first, then cdrom becomes the kind, then b is
  // neither and ends the loop, which leaves "/a,b" as the directory.
  for (;;) {
    std::size_t comma = rest.rfind(',');
    // Text without a comma is not tried as a kind: "C=cdrom" names a directory called cdrom.
    if (comma == std::string_view::npos) break;
    std::string_view part = rest.substr(comma + 1);
    if (auto kind = DriveKindFromName(part)) {
      if (haveKind) {
        error = option + ": the drive kind is given twice";
        return false;
      }
      drive.kind = kind;
      haveKind = true;
    } else if (IsLabelPart(part)) {
      if (!ParseLabelPart(part, option, drive.label, error)) return false;
    } else {
      break;  // part of the directory
    }
    rest = rest.substr(0, comma);
  }
  // Empty after "C=", but also after "C=,cdrom", where cdrom is taken as the kind and no directory
  // is left.
  if (rest.empty()) {
    error = usage;
    return false;
  }
  drive.directory = ExpandHomeDirectory(rest);
  return true;
}

// --media L=DIR[,label=LABEL], the label read from the end as for --drive.
bool ParseMediaValue(std::string_view value, HostMediumRequest& medium, std::string& error) {
  auto split = SplitLetter(value);
  const std::string option = "--media " + Quoted(value);
  const std::string usage = option + ": expected L=DIR[,label=LABEL]";
  if (!split) {
    error = usage;
    return false;
  }
  medium.letter = split->first;
  std::string_view rest = split->second;
  for (;;) {
    std::size_t comma = rest.rfind(',');
    // Only labels are cut off here. A drive kind has no meaning for a further disk, so in
    // "A=disk2,floppy" the whole text after the = is the directory.
    if (comma == std::string_view::npos || !IsLabelPart(rest.substr(comma + 1))) break;
    if (!ParseLabelPart(rest.substr(comma + 1), option, medium.label, error)) return false;
    rest = rest.substr(0, comma);
  }
  if (rest.empty()) {
    error = usage;
    return false;
  }
  medium.directory = ExpandHomeDirectory(rest);
  return true;
}

// The parser writes straight into these fields, so the object must live until parse has returned.
// An empty string does not show whether its option was given; ParseHostOptions asks the parser for
// that.
struct Parsed {
  std::vector<std::string> drives;
  std::vector<std::string> media;
  std::string machine;
  std::string keys;
  std::string keysFile;
  std::string screenLog;
  std::string recordKeys;
  std::string record;
  std::string uninstall;
  bool dryRun = false;
  bool headless = false;
  bool quiet = false;
  bool realTime = false;
  bool allowHostPrograms = false;
  bool help = false;
  bool version = false;
};

// The parser's view of the host options; HostUsage carries their descriptions.
void DefineOptions(CLI::App& app, Parsed& parsed) {
  // Without arguments this removes the parser's built-in help flag, which would otherwise clash
  // with the --help defined below.
  app.set_help_flag();
  // Words the parser does not know make it throw ExtrasError, from which ParseHostOptions builds
  // its unknown-option message.
  app.allow_extras(false);
  // take_all lets the option be repeated and keeps the values in order; for --media that order is
  // the order of the disks.
  app.add_option("--drive", parsed.drives)->take_all()->expected(1);
  app.add_option("--media", parsed.media)->take_all()->expected(1);
  app.add_option("--machine", parsed.machine);
  app.add_flag("--headless", parsed.headless);
  app.add_option("--keys", parsed.keys);
  app.add_option("--keys-file", parsed.keysFile);
  app.add_option("--screen-log", parsed.screenLog);
  app.add_flag("--real-time", parsed.realTime);
  app.add_option("--record-keys", parsed.recordKeys);
  app.add_flag("--allow-host-programs", parsed.allowHostPrograms);
  app.add_flag("--quiet", parsed.quiet);
  app.add_option("--record", parsed.record);
  app.add_option("--uninstall", parsed.uninstall);
  app.add_flag("--dry-run", parsed.dryRun);
  app.add_flag("--help", parsed.help);
  app.add_flag("--version", parsed.version);
}

}  // namespace

// For the words --drive C=dos --headless -V SETUP, the first pass leaves "--drive=C=dos" and
// "--headless" in hostWords, and "-V" and "SETUP" in installerWords.
HostOptionsResult ParseHostOptions(const std::vector<std::string>& arguments) {
  HostOptionsResult result;
  // Split the words: host options (each as "--name" or "--name=value") and
  // installer words, which keep their order and spelling.
  std::vector<std::string> hostWords;
  std::optional<bool> emptyKeys;  // "--keys=" (an empty key script) never reaches the parser
  bool hostOptionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // One dash is not enough to make a host option, and after a lone "--" even --drive goes to the
    // installer.
    if (hostOptionsEnded || !word.starts_with("--")) {
      result.options.installerWords.push_back(word);
      continue;
    }
    // Only the first lone "--" is dropped; a second one is passed on as an installer word.
    if (word == "--") {
      hostOptionsEnded = true;
      continue;
    }
    // Cut at the first =, so "--drive=C=dos" gives the name --drive and, below, the value "C=dos".
    // Without an = the whole word is the name.
    std::string name = word.substr(0, word.find('='));
    if (!TakesValue(name)) {
      hostWords.push_back(word);
      continue;
    }
    std::string value;
    if (word.find('=') != std::string::npos) {
      value = word.substr(name.size() + 1);
    } else if (i + 1 < arguments.size()) {
      // The next word is taken whatever it looks like, even if it begins with "--"; moving i past
      // it keeps it from being sorted again.
      value = arguments[++i];
    } else {
      return HostOptionsResult{false, {}, name + " needs a value (see --help)"};
    }
    // Only --drive and --media may be repeated with values. The = in the compared prefix keeps
    // --keys from matching an earlier --keys-file, and --record from matching --record-keys.
    if (name != "--drive" && name != "--media" &&
        std::any_of(hostWords.begin(), hostWords.end(),
                    [&](const std::string& w) { return w.starts_with(name + "="); })) {
      return HostOptionsResult{false, {}, name + " is given more than once"};
    }
    if (value.empty()) {
      // An empty value would make the parser take the next word as the value.
      if (name != "--keys") return HostOptionsResult{false, {}, name + " needs a value (see --help)"};
      if (emptyKeys) return HostOptionsResult{false, {}, name + " is given more than once"};
      emptyKeys = true;
      continue;
    }
    // One joined word leaves the parser no doubt where the value belongs, even when the value
    // itself begins with "--".
    hostWords.push_back(name + "=" + value);
  }
  // The loop has already refused an empty --keys after a filled one, which it finds in hostWords.
  // In the other order the empty one left nothing there, so the pair is caught here.
  if (emptyKeys && std::any_of(hostWords.begin(), hostWords.end(),
                               [](const std::string& w) { return w.starts_with("--keys="); })) {
    return HostOptionsResult{false, {}, "--keys is given more than once"};
  }

  CLI::App app("", "quillmar");
  Parsed parsed;
  DefineOptions(app, parsed);
  // This form of parse expects the words in reverse order and changes the vector it is given. The
  // copy leaves hostWords whole for the search for an unknown option below.
  std::vector<std::string> reversed(hostWords.rbegin(), hostWords.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    std::string message = OneLine(error.what());
    // A flag given a value it cannot take ("--help=foo"): the parser says
    // "Could not convert: --help = foo".
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
      // Here from is the start of "--help" and to the blank before the =, which makes "--help
      // takes no value (see --help)". If either is not found, the parser's own text stays.
      const std::size_t from = message.find("--");
      const std::size_t to = message.find(" = ", from);
      if (from != std::string::npos && to != std::string::npos) {
        message = message.substr(from, to - from) + " takes no value (see --help)";
      }
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
      // Name the first option that is not a host option.
      for (const std::string& word : hostWords) {
        std::string name = word.substr(0, word.find('='));
        // A null result marks a name that DefineOptions did not define; hostWords is in
        // command-line order, so the first such option is the one named.
        if (app.get_option_no_throw(name) == nullptr) {
          message = "unknown host option " + name + " (see --help)";
          break;
        }
      }
    }
    return HostOptionsResult{false, {}, message};
  }

  HostMachineRequest& machine = result.options.machine;
  for (const std::string& value : parsed.drives) {
    HostDriveRequest drive;
    // The error goes out in a fresh result, so drives collected before it do not reach the caller.
    if (!ParseDriveValue(value, drive, result.error)) return HostOptionsResult{false, {}, result.error};
    machine.drives.push_back(std::move(drive));
  }
  for (const std::string& value : parsed.media) {
    HostMediumRequest medium;
    if (!ParseMediaValue(value, medium, result.error)) return HostOptionsResult{false, {}, result.error};
    machine.media.push_back(std::move(medium));
  }
  auto given = [&](const char* name) {
    // The count tells an option that was given from one left alone. An empty --keys was held back
    // from the parser, so emptyKeys answers for it.
    return app.get_option(name)->count() > 0 || (emptyKeys && std::string_view(name) == "--keys");
  };
  auto pathOption = [&](const char* name, const std::string& value, std::optional<std::filesystem::path>& target) {
    // A target is set only when its option was given; the --dry-run check and RunHostProgram both
    // read a set uninstall path as a request to uninstall.
    if (given(name)) target = ExpandHomeDirectory(value);
  };
  pathOption("--machine", parsed.machine, machine.profile);
  pathOption("--keys-file", parsed.keysFile, machine.keysFile);
  pathOption("--screen-log", parsed.screenLog, machine.screenLog);
  pathOption("--record-keys", parsed.recordKeys, machine.recordKeys);
  pathOption("--record", parsed.record, machine.record);
  pathOption("--uninstall", parsed.uninstall, result.options.uninstall);
  result.options.dryRun = parsed.dryRun;
  if (result.options.dryRun && !result.options.uninstall) {
    return HostOptionsResult{false, {}, "--dry-run is for --uninstall"};
  }
  if (given("--keys")) machine.keys = parsed.keys;
  machine.headless = parsed.headless;
  machine.realTime = parsed.realTime;
  machine.allowHostPrograms = parsed.allowHostPrograms;
  machine.quiet = parsed.quiet;
  result.options.help = parsed.help;
  result.options.version = parsed.version;

  if (machine.keys && machine.keysFile) {
    return HostOptionsResult{false, {}, "--keys and --keys-file cannot be used together"};
  }
  // RunHostProgram answers help and version before it stands up a machine, so key options without
  // --headless do not get in their way. As the loop asks given, an empty --keys is refused here
  // too.
  if (!machine.headless && !result.options.help && !result.options.version) {
    for (const char* name : {"--keys", "--keys-file"}) {
      if (given(name)) {
        return HostOptionsResult{false, {}, std::string(name) + " is for headless runs (add --headless)"};
      }
    }
  }
  return result;
}

// No code ties this text to the parser, so a change to DefineOptions or to the form of a value
// needs a change here as well. The program name is filled into the usage line and the examples;
// the default paths are written out.
std::string HostUsage(std::string_view programName) {
  std::string name(programName);
  std::string text = "Usage: " + name + " [host options] [installer words ...]\n\n";
  text +=
      "Runs a script-driven DOS installation on this machine: DOS drive letters are host\n"
      "directories, the screen is this terminal. Host options begin with \"--\"; every other\n"
      "word goes to the installer unchanged, in order (-V, -?, -X, -DG1, ON DRIVE D,\n"
      "SPEAK GERMAN, a script or library name). A lone \"--\" ends the host options.\n\n"
      "Without --drive, the current directory is A: (the distribution disk) and C: is\n"
      "$XDG_DATA_HOME/quillmar/drive_c (~/.local/share/quillmar/drive_c).\n\n"
      "Host options:\n";
  text +=
      "  --drive L=DIR[,KIND][,label=LABEL]\n"
      "                       drive letter L is host directory DIR; KIND is fixed (default\n"
      "                       for C: to Z:), floppy (default for A: and B:), cdrom, remote\n"
      "                       or ram; LABEL is its volume label. DIR may be a disk image:\n"
      "                       a FAT floppy or disk image, an ISO 9660 CD image or a zip\n"
      "                       (of DISK1, DISK2 ... folders: one disk each), read-only\n"
      "  --media L=DIR[,label=LABEL]\n"
      "                       one more disk for removable drive L, in order (disk 2, 3 ...);\n"
      "                       LABEL is that disk's volume label (else the drive's label);\n"
      "                       DIR may be a disk image\n"
      "  --machine FILE       a TOML machine profile: machine facts, DOS environment, drives\n"
      "                       (see examples/machine.toml)\n"
      "  --headless           no terminal: keys from the key script, screens to the screen log\n"
      "  --keys \"K K ...\"     the key script: key names separated by blanks (Enter Esc Tab\n"
      "                       Backspace Del Ins Home End PgUp PgDn Up Down Left Right Space\n"
      "                       F1..F12 CtrlX CtrlC CtrlEnter ShiftTab), a single character for\n"
      "                       its key, a double-quoted text typed character by character, a\n"
      "                       BIOS key code (0x2D00) and ~ before a key typed ahead; Insert:A:2\n"
      "                       puts disk 2 of drive A: in by hand before the next key is read,\n"
      "                       Eject:A takes the disk out (neither is a key)\n"
      "  --keys-file FILE     the key script from a file\n"
      "  --screen-log FILE    append a dump of the screen each time a key is awaited and at\n"
      "                       the end\n"
      "  --real-time          waits take real time in headless runs too\n"
      "  --quiet              no progress line on standard error while files are copied\n"
      "  --record-keys FILE   write every key read, as a key script that --keys-file replays\n"
      "  --allow-host-programs\n"
      "                       let the script run host executables and scripts found on a\n"
      "                       drive (DOS programs always run, in DOSBox)\n"
      "  --record FILE        write a JSON record of what the run changed (files with their\n"
      "                       SHA-256 and backups, boot-file diffs, directories, programs)\n"
      "  --uninstall FILE     reverse such a record instead of running (files changed since\n"
      "                       are kept and reported); --dry-run lists what it would do\n"
      "  --help, --version    this text; the version\n";
  text +=
      "\nExamples:\n"
      "  " + name + "                                  install from the current directory\n"
      "  " + name + " --drive C=~/dos/c -V             show the installer's version line\n"
      "  " + name + " --drive A=disk1 --media A=disk2 --media A=disk3 --drive C=~/dos/c\n"
      "  " + name + " --drive A=d1 --media A=d2,label=DISK2 --media A=d3,label=DISK3 --headless \\\n"
      "      --keys 'Enter Insert:A:3 Enter Esc'    (disk 3 put in at a prompt for disk 2)\n"
      "  " + name + " --drive D=/media/cdrom,cdrom,label=PRODUCT --machine machine.toml\n"
      "  " + name + " --drive A=DISK1.IMA --media A=DISK2.IMA --drive D=PRODUCT.ISO,cdrom\n"
      "  " + name + " --headless --keys 'Enter \"C:\\\\GAMES\" Enter Esc' --screen-log run.log\n"
      "  " + name + " --record-keys answers.keys   then   " + name + " --headless --keys-file answers.keys\n"
      "  " + name + " --record install.json   later   " + name + " --uninstall install.json --dry-run\n";
  return text;
}

// QUILLMAR_VERSION and QUILLMAR_BUILD_TYPE are joined to the literals beside them, so both must be
// string literals, while QUILLMAR_SANITIZED is used as a condition. The text ends without a
// newline, which RunHostProgram adds.
std::string HostVersion(std::string_view programName) {
  // The host program's own version first; the installer it runs reports
  // itself with the version products know (-V).
  return std::string(programName) + " " QUILLMAR_VERSION + " (installer version " + kInstallerVersion + ")\n" +
         "build: " QUILLMAR_BUILD_TYPE + std::string(QUILLMAR_SANITIZED ? " with AddressSanitizer and UBSan" : "") +
         "; " + HostLibraryVersions() + "; FAT images through mtools";
}

}  // namespace qm
