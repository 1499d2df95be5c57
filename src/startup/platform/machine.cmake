# qm_platform: the DOS machine (files, drives, facts, environment, screen, keys,
# clock, programs) and its set-up on the host.
add_library(qm_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/host_machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_facts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_runner.cpp
)
target_include_directories(qm_platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qm_platform PUBLIC qm_dosfiles qm_screen tomlplusplus::tomlplusplus)

# qm_test_machine: the machine on temporary folders with scripted keys and
# virtual time, for the tests of every subsystem.
add_library(qm_test_machine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/test_machine.cpp
)
target_link_libraries(qm_test_machine PUBLIC qm_platform)
