/*
 * Creates floppy images by running mformat and then mcopy for each volume in turn. Run turns a
 * failed tool into a ToolError, which stops the loop; images finished earlier remain.
 */
#include "library_images.h"

#include <system_error>

#include "commands.h"
#include "machine/host_tool.h"

namespace qm::tool {
namespace {

namespace fs = std::filesystem;

// mtools must not take a user's configuration into what it writes.
const std::vector<std::string> kToolEnvironment = {"MTOOLSRC=/dev/null"};

// The limit is inclusive: 1457664 bytes still select the 1440 format, and one byte more selects
// 2880.
constexpr std::uint64_t kUsable1440 = 1457664;

void Run(const std::vector<std::string>& arguments, const fs::path& image) {
  HostToolResult result = RunHostTool(arguments, kToolEnvironment);
  if (!result.Succeeded()) {
    throw ToolError(image.string() + ": " + arguments.front() + ": " + result.FirstErrorLine());
  }
}

}  // namespace

void WriteVolumeImages(const std::vector<VolumeImage>& images) {
  for (const VolumeImage& volume : images) {
    std::error_code error;
    fs::remove(volume.image, error);
    std::vector<std::string> format = {"mformat", "-C", "-f", volume.bytes > kUsable1440 ? "2880" : "1440",
                                       "-i", volume.image.string()};
    if (!volume.label.empty()) {
      format.push_back("-v");
      format.push_back(volume.label);
    }
    format.push_back("::");
    Run(format, volume.image);
    // A volume without files is left as a formatted, empty image.
    if (volume.files.empty()) continue;
    // -m keeps the files' modification times, and -o overwrites without prompting.
    std::vector<std::string> copy = {"mcopy", "-m", "-o", "-i", volume.image.string()};
    for (const fs::path& file : volume.files) copy.push_back(file.string());
    copy.push_back("::");
    try {
      Run(copy, volume.image);
    } catch (const ToolError&) {
      // A partly filled image must not pass for a finished one.
      fs::remove(volume.image, error);
      throw;
    }
  }
}

}  // namespace qm::tool
