# library subcommands: build-library, list, verify, extract, bundle.
target_sources(quillmar-make PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/library_build.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_bundle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_host_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_images.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_inspect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_manifest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_packing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spool_file.cpp
)
target_link_libraries(quillmar-make PRIVATE qm_library qm_messages qm_machine tomlplusplus::tomlplusplus)
