# Round trips through the built quillmar-make: build-library, list, verify,
# extract and bundle, and the errors of bad manifests.
target_sources(library_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tool_round_trip_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_manifest_error_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_parallel_build_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_interrupt_test.cpp)
target_compile_definitions(library_tests PRIVATE
  QM_MAKE_TOOL="$<TARGET_FILE:quillmar-make>"
  QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(library_tests PRIVATE qm_messages)
add_dependencies(library_tests quillmar-make)
