// Writes the seed corpora of the fuzz targets from real formats: libraries
// built by the library writer, the built language module and error
// explanations, scripts plain and scrambled, and DOS path texts.
//
//   fuzz_seed_maker CORPUS_DIR DATA_DIR SOURCE_DIR
//
// DATA_DIR holds the built ENGLISH.LRM and listerrs.idx; SOURCE_DIR is the
// repository (examples/demo/SETUP.INF, data/listerrs.txt).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter_check.h"
#include "library_check.h"
#include "library/codec/crc32.h"
#include "library/codec/implode.h"
#include "library/library_writer.h"
#include "library/scramble.h"
#include "messages/language_module_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The length comes from the view, so zero bytes inside the text are kept; the path seeds depend on
// that.
Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A file that cannot be opened gives an empty result and no error, so callers test for empty
// before they use or write the bytes.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the folder on demand, parents included; an existing one is fine. A failed write is
// reported here, so callers only pass the false on.
bool Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
  return static_cast<bool>(out);
}

// Repeatable noise: the same size and seed give the same bytes on every run, so the corpus does
// not change between builds. The multiplication wraps at 32 bits by design. Bits 16 to 23 are
// taken because the low bits of such a generator repeat after short periods. Seed 7 becomes
// 3429651764, whose first byte is 108.
Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return bytes;
}

// Repeats a line of 57 bytes, which gives the packer matches to find. The text is cut at the exact
// size: 3000 bytes are 52 whole lines and 36 bytes of the next.
Bytes Text(std::size_t size) {
  static const std::string line = "The quick brown fox jumps over the lazy dog. 0123456789\r\n";
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(line[i % line.size()]);
  return bytes;
}

// Size and CRC come from the unpacked data whichever packing is chosen, since they describe what
// an unpack must yield. The packing flag and the packed bytes follow the same switch and must stay
// in step. The date and time are fixed, so that rebuilding gives the same seeds.
qm::MemberData Member(const std::string& name, const Bytes& data, bool implode, std::uint16_t group = 0) {
  qm::MemberData member;
  member.record.name = name;
  member.record.unpackedSize = static_cast<std::uint32_t>(data.size());
  member.record.crc = qm::Crc32(data);
  member.record.attributes = 0x20;
  member.record.date = 0x1C6F;
  member.record.time = 0x6000;
  member.record.groups = {group, 0, 0};
  member.record.packingFlags = implode ? qm::kPackingImploded : qm::kPackingStored;
  member.packed = implode ? qm::Implode(data, qm::LiteralMode::kAscii, 1024) : data;
  return member;
}

// The number of volumes must match the capacities handed to the builder: 1 with one, 3 with three.
// With 0 the volume list stays empty, as for the library appended to a program. One destination
// names a drive and the other does not, so both forms are in the seeds.
qm::LibraryHeader Header(std::size_t volumes) {
  qm::LibraryHeader header;
  header.title = "Fuzz Product";
  header.version = "1.0";
  header.defaultDirectory = "FUZZ";
  header.destinations = {"\\FUZZ\\DATA", "C:\\FUZZ\\BIN"};
  for (std::size_t v = 1; v <= volumes; ++v) header.volumes.push_back({"Disk " + std::to_string(v), "FUZZ" + std::to_string(v), 0, 0});
  return header;
}

// The chain over ok writes nothing more after the first failure, though later libraries are still
// built. The status is tested before the files are touched, because files[0] is wanted only from a
// build that succeeded.
bool LibrarySeeds(const fs::path& dir, const Bytes& module) {
  bool ok = true;
  // Between them the members cover imploded and stored data, a file of no bytes and a name without
  // an extension.
  std::vector<qm::MemberData> members = {Member("README.TXT", Text(3000), true, 1),
                                         Member("PROGRAM.EXE", Pattern(1500, 7), false, 2),
                                         Member("EMPTY.DAT", {}, true), Member("NOEXT", Text(200), true)};
  members[1].record.destination = 2;
  const std::uint64_t unlimited[] = {qm::kNoCapacityLimit};
  qm::BuiltLibrary separate = qm::BuildLibraryFiles(Header(1), members, unlimited);
  ok = ok && separate.status == qm::BuildStatus::kOk && Write(dir, "seed-separate", separate.files[0]);

  // The last volume has no limit, so it takes whatever the first two leave over.
  const std::uint64_t capacities[] = {3600, 2000, qm::kNoCapacityLimit};
  qm::BuiltLibrary volumes = qm::BuildLibraryFiles(Header(3), members, capacities);
  ok = ok && volumes.status == qm::BuildStatus::kOk && Write(dir, "seed-volumes", qm::fuzz::JoinVolumes(volumes.files));

  // A damaged CRC and an unknown packing type: the unpack must say so.
  std::vector<qm::MemberData> damaged = members;
  // Flipping one bit makes the CRC differ from the real one whatever that is. The change is made
  // on a copy, since the appended library below uses the intact members again.
  damaged[0].record.crc ^= 1;
  damaged[3].record.packingFlags = 0x01;
  qm::BuiltLibrary bad = qm::BuildLibraryFiles(Header(1), damaged, unlimited);
  ok = ok && bad.status == qm::BuildStatus::kOk && Write(dir, "seed-damaged", bad.files[0]);

  // Just past the directory window of 200 records.
  std::vector<qm::MemberData> many;
  // F0.TXT to F200.TXT, 201 records. The members are empty, which keeps the seed small.
  for (int i = 0; i < 201; ++i) many.push_back(Member("F" + std::to_string(i) + ".TXT", {}, false));
  qm::BuiltLibrary window = qm::BuildLibraryFiles(Header(1), many, unlimited);
  ok = ok && window.status == qm::BuildStatus::kOk && Write(dir, "seed-201-members", window.files[0]);

  const Bytes program = FromText("MZ fuzz program stand-in");
  const Bytes script = FromText(qm::ScrambleText("PopUp \"Hello\"\r\nEndScript\r\n", qm::kDefaultScrambleKey));
  qm::AppendedParts parts;
  parts.program = program;
  parts.module = qm::AppendedModule{module, *qm::MakeModuleField("ENGLISH.LRM")};
  parts.scrambledScript = script;
  parts.library = qm::AppendedLibrary{Header(0), members};
  qm::BuiltProgramFile appended = qm::BuildProgramFile(parts);
  ok = ok && appended.status == qm::BuildStatus::kOk && Write(dir, "seed-appended", appended.bytes);
  return ok;
}

// The two modules made from this differ only in whether the CRC is stored. The messages include an
// empty one, one of two lines and a run of 200 letters with no blank to break at, which a narrower
// width can only wrap inside the word.
Bytes SmallModule(bool storeCrc) {
  qm::MessageSet set;
  set.language = "Fuzzish";
  set.title = "Fuzz Product";
  set.messages = {{"Error %1"}, {"Line one", "Line two %2"}, {"Yes"}, {}, {"No"},
                  {std::string(200, 'w') + " %1 wraps"}};
  qm::ModuleBuildOptions options;
  options.storeCrc = storeCrc;
  return qm::BuildLanguageModule(set, options).bytes;
}

bool LanguageSeeds(const fs::path& dir, const Bytes& english, const fs::path& dataDir, const fs::path& sourceDir) {
  bool ok = Write(dir, "seed-english-lrm", english);
  ok = ok && Write(dir, "seed-small-module", SmallModule(true));
  ok = ok && Write(dir, "seed-module-no-crc", SmallModule(false));
  // The first records of the built explanation file, and the head of its source.
  Bytes index = ReadAll(dataDir / "listerrs.idx");
  // Keeps at most 77 * 60 = 4620 bytes. Without the minimum, resize would pad a shorter file with
  // zeros, and a missing file would no longer be empty for the test that follows.
  index.resize(std::min<std::size_t>(index.size(), 77 * 60));
  ok = ok && !index.empty() && Write(dir, "seed-listerrs-idx", index);
  Bytes source = ReadAll(sourceDir / "data" / "listerrs.txt");
  // The cut at 3000 bytes may fall inside a line, which is fine for a seed.
  source.resize(std::min<std::size_t>(source.size(), 3000));
  ok = ok && !source.empty() && Write(dir, "seed-listerrs-txt", source);
  return ok;
}

bool ScriptSeeds(const fs::path& dir, const fs::path& sourceDir) {
  const Bytes demo = ReadAll(sourceDir / "examples" / "demo" / "SETUP.INF");
  bool ok = !demo.empty() && Write(dir, "seed-demo", demo);
  // The same demo a second time in scrambled form, so that mutation starts from both kinds of
  // script file.
  ok = ok && Write(dir, "seed-demo-scrambled", qm::MakeScrambledScriptFile(demo, qm::kDefaultScrambleKey));
  // Pairs of seed name and script text. The views end at the first zero byte of a literal, so a
  // script with a zero in it could not be written this way.
  const std::string_view scripts[][2] = {
      {"seed-continuation",
       "DefineVariables\r\n  Text [Name]\r\n  Number [Count]\r\nEndDefineVariables\r\n"
       "PopUp \"A long text that goes on ->\r\n   over the next line ->\r\n\r\n   and one more\"\r\n"
       "[Count] := 3 ;; a comment\r\nEndScript\r\n"},
      {"seed-incase",
       "DefineVariables\r\n  Number [Pick]\r\nEndDefineVariables\r\n[Pick] := 2\r\n"
       "InCase [Pick] is\r\n=1:PopUp \"one\"\r\n=2:PopUp \"two\"\r\n=3:PopUp \"more\"\r\n=ESC:\r\nBeep\r\nEndInCase\r\n"
       "If [Pick] = 2 Then\r\n  PopUp \"yes\"\r\nElse\r\n  PopUp \"no\"\r\nEndIf\r\n"},
      {"seed-procedures",
       "Goto Start\r\n:Greet\r\nPopUp \"Hello\"\r\nReturn\r\n:Start\r\nGosub Greet\r\n"
       "While 1 = 0\r\n  PopUp \"never\"\r\nEndWhile\r\nSetExitMessageTo \"bye\"\r\nEndScript\r\n"},
      {"seed-queue",
       "DetermineInstallationDrive\r\nDetermineInstallationDirectory\r\nQueFiles\r\n  README.TXT\r\n"
       "  *.EXE to \"[InstallationDirectory]\\BIN\"\r\nEndQueFiles\r\nQueFileGroup 2\r\nGetQuedFiles\r\n"
       "ModifyAutoexecBat\r\n  AddToPath \"C:\\FUZZ\"\r\nEndModifyAutoexecBat\r\n"},
      {"seed-broken-blocks", "EndIf\r\nWhile\r\nInCase\r\nEndInCase\r\nDefineVariables\r\n  Bogus [X]\r\n"},
  };
  for (const auto& [name, text] : scripts) ok = ok && Write(dir, std::string(name), FromText(text));
  // The line has 7 + 502 + 1 = 510 characters, 511 with the carriage return and 512 with the line
  // feed. Changing the keyword or the quotes shifts these lengths.
  ok = ok && Write(dir, "seed-line-511", FromText("PopUp \"" + std::string(502, 'x') + "\"\r\n"));
  return ok;
}

bool PathSeeds(const fs::path& dir) {
  using namespace std::string_literals;
  // Zero bytes separate the paths of one seed. The s suffix is needed to keep them: a plain
  // literal would end at the first zero and leave one path. A path that begins with a digit from 0
  // to 7 must not follow \0 directly, because the digit would become part of the escape; the same
  // goes for hex digits after \x.
  const std::string sets[][2] = {
      {"seed-plain", "C:\\FILE.TXT\0C:\\SUB\\A.DAT\0NEW.TXT\0D:\\DATA\\B.DAT"s},
      {"seed-dots", "..\\..\\BESIDE.TXT\0C:\\SUB\\..\\..\\outside\0.\\.\\FILE.TXT\0C:..\\X"s},
      {"seed-links", "C:\\OUTDIR\\SECRET.TXT\0C:\\OUTFILE\0C:\\UP\\BESIDE.TXT\0C:\\SUB\\DEEP\\FAR\\NEW.TXT"s},
      {"seed-more-links", "C:\\NEWOUT\0D:\\TOC\\FILE.TXT\0D:\\CFILE\0C:\\HERE\\HERE\\SUB\\UPFILE"s},
      {"seed-devices", "CON\0NUL\0C:\\SUB\\AUX.TXT\0COM1"s},
      {"seed-names", "LONGFILENAME.TEXT\0FILE.TXT.\0FILE .TXT \0C:\\\x82\xA0\xE1.\xFF"s},
      {"seed-separators", "c:/sub//a.dat\0\\\\SERVER\\SHARE\0C:\\SUB\\\0Z:\\X"s},
      {"seed-wildcards", "C:\\*.*\0C:\\OUTDIR\\*.*\0C:\\UP\\*\0?.TXT"s},
  };
  bool ok = true;
  for (const auto& [name, text] : sets) ok = ok && Write(dir, name, FromText(text));
  return ok;
}

bool InterpreterSeeds(const fs::path& dir) {
  using Statements = std::vector<std::vector<std::string>>;
  // Given as words and not as script text, because the target reads encoded statements. A
  // statement may have three arguments at most, the limit of the encoding. The loop seed counts
  // from 0 to 2 and so ends by itself after two rounds.
  const std::pair<const char*, Statements> seeds[] = {
      {"seed-popups", {{"PopUp", "\"Text\""}, {"SetTopLineTo", "\"Text\""}, {"ClearScreen"}, {"Beep"}}},
      {"seed-files",
       {{"CreateDirectoryIfNecessary", "C:\\APP\\SUB"}, {"CopyFiles"}, {"", "C:\\AUTOEXEC.BAT", "to", "C:\\APP"},
        {"EndCopyFiles"}, {"DeleteFiles"}, {"", "C:\\OUT\\SECRET.TXT"}, {"EndDeleteFiles"},
        {"RenameFile", "C:\\APP\\A.TXT", "C:\\UP\\X.TXT"}, {"CopyTree", "C:\\OUT", "C:\\APP"}}},
      {"seed-boot-files",
       {{"ModifyAutoexecBat"}, {"", "C:\\APP"}, {"EndModifyAutoexecBat"}, {"ModifyConfigSys"}, {"", "FILES=30"},
        {"EndModifyConfigSys"}, {"ModifyTextFile", "C:\\OUT\\SECRET.TXT"}, {"EndModifyTextFile"}}},
      {"seed-loop",
       {{":=", "[Number1]", "0"}, {"While", "[Number1]", "<>", "2"}, {"IncrementNumber", "[Number1]"}, {"EndWhile"}}},
      {"seed-menu", {{"GetMenuChoice", "\"Text\""}, {"", "\"A B\""}, {"EndGetMenuChoice"}, {"InCase", "CHOICETEXT", "is"},
                     {"", "=1:"}, {"EndInCase"}}},
      {"seed-programs", {{"DOSCommand", "C:\\APP\\A.TXT"}, {"Run", "CON"}, {"EndScript"}}},
  };
  bool ok = true;
  for (const auto& [name, statements] : seeds) ok = ok && Write(dir, name, qm::fuzz::InputFromStatements(statements));
  return ok;
}

}  // namespace

// Exit code 2 means wrong usage, 1 a missing source file or a failed write, 0 that the whole
// corpus was written.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fuzz_seed_maker CORPUS_DIR DATA_DIR SOURCE_DIR\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  const fs::path data = argv[2];
  const fs::path source = argv[3];
  // Read before anything is written, since both the library and the language seeds need it.
  const Bytes english = ReadAll(data / "ENGLISH.LRM");
  if (english.empty()) {
    std::fprintf(stderr, "no ENGLISH.LRM in %s\n", data.c_str());
    return 1;
  }
  // A subfolder per target, because the same bytes mean something different to each. The first
  // group that fails ends the run.
  const bool ok = LibrarySeeds(corpus / "library", english) && LanguageSeeds(corpus / "language", english, data, source) &&
                  ScriptSeeds(corpus / "script", source) && PathSeeds(corpus / "dos_path") &&
                  InterpreterSeeds(corpus / "interpreter");
  return ok ? 0 : 1;
}
