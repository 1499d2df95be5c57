# qm_settings: the settings statements (Set... and SetSupportInformation)
# and the settings saved around nested runs. The handlers read the Installer
# of qm_spine, which links this library in turn (a cycle of static libraries,
# which the linker is given twice over).
add_library(qm_settings STATIC
  settings_statements.cpp
  settings_statements_wiring.cpp
)
target_include_directories(qm_settings PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_settings PUBLIC cxx_std_20)
target_link_libraries(qm_settings PUBLIC qm_control_flow qm_tui qm_values qm_reporter qm_interpreter qm_script qm_platform qm_spine)
