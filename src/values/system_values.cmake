# qm_system_values: the system values of expanded texts, the logical tests of
# conditions and the run states of the subsystems they read. The Installer
# holds one SystemValuesService, so the spine links this library.
add_library(qm_system_values STATIC
  ${CMAKE_CURRENT_LIST_DIR}/logical_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_values.cpp
)
target_include_directories(qm_system_values PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_system_values PUBLIC cxx_std_20)
target_link_libraries(qm_system_values PUBLIC qm_statements qm_values qm_survey qm_reporter qm_tui qm_platform)

