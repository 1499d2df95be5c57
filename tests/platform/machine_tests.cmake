# The machine's tests: facts, environment, profile, host set-up, program runner
# and the machine's services on a test machine.
target_sources(platform_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/machine_console_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_environment_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_facts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_host_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_media_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_profile_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_programs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_services_test.cpp
)
target_link_libraries(platform_tests PRIVATE qm_machine)
target_compile_definitions(platform_tests PRIVATE
  QUILLMAR_EXAMPLE_PROFILE="${PROJECT_SOURCE_DIR}/examples/machine.toml")
