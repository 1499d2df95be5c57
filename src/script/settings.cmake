# qm_settings: the settings statements (Set... and SetSupportInformation)
# and the settings saved around nested runs. The handlers read the Installer
# (qm_spine, which in turn links this library).
add_library(qm_settings STATIC
  settings_statements.cpp
)
target_include_directories(qm_settings PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_settings PUBLIC cxx_std_20)
target_link_libraries(qm_settings PUBLIC qm_tui qm_values qm_reporter qm_interpreter qm_script qm_platform)
