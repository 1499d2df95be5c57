// quillmar: runs a script-driven DOS installation on the host.
#include "startup/host_entry.h"
#include "startup/startup.h"

int main(int argc, char** argv) { return qm::RunHostProgram(argc, argv, "quillmar", qm::RunStartup); }
