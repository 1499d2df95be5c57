// The line that tells a script's maker where a compile error is, in the
// "FILE:LINE: message" form compilers use: the installer writes it to the
// host beside its own "Error Code ... on line ..." report, and the maker
// tool's script check prints it.
#pragma once

#include <string>
#include <string_view>

#include "script/script_sources.h"

namespace qm {

// "SETUP.INF:6: \"Frobnicate\": Unknown statement in the installation
// script. (error 2025)". The statement is cut to 60 characters and left out
// when empty, the ":LINE" when the line is 0; without an explanation the
// code alone says what went wrong.
std::string CompileErrorSourceLine(std::string_view file, int line, int code, std::string_view statement,
                                   std::string_view explanation);

// The name a maker knows the main script by: the last part of its path, or,
// for a script carried inside the installer's file, that file's name.
std::string ScriptFileName(const ScriptSources& sources);

}  // namespace qm
