// The screen dumps of a screen log: each "--- screen " header line with the
// rows that follow it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace qm::test_support {

struct Dump {
  std::string header;
  std::vector<std::string> rows;
};

inline std::vector<Dump> Dumps(const std::string& log) {
  std::vector<Dump> dumps;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--- screen ", 0) == 0) {
      dumps.push_back(Dump{line, {}});
    } else if (!dumps.empty()) {
      dumps.back().rows.push_back(line);
    }
  }
  return dumps;
}

}  // namespace qm::test_support
