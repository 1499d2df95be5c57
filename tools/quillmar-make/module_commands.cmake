# language module, error index and script subcommands.
target_sources(quillmar-make PRIVATE module_commands.cpp script_commands.cpp)
target_link_libraries(quillmar-make PRIVATE qm_values qm_messages qm_library)
