# library subcommands: build, list, verify, extract, bundle.
target_sources(quillmar-make PRIVATE library_commands.cpp)
