# qm_spine: the per-run Installer, the start-up order, the command line, the
# ProgramFile, compiling the main script, the built statement handlers and
# the exit handler.
add_library(qm_spine STATIC
  installer.cpp
  startup_command_line.cpp
  startup_compile.cpp
  startup_country.cpp
  startup_exit.cpp
  startup_handlers.cpp
  startup_program_file.cpp
  startup_run.cpp
  startup_windows.cpp
)
target_include_directories(qm_spine PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_spine PUBLIC cxx_std_20)
target_link_libraries(qm_spine PUBLIC qm_statements qm_prompts qm_settings qm_interpreter qm_reporter qm_values qm_values_report qm_survey qm_script qm_scramble qm_platform)
# Statement families registered by the start-up; the prompts come after the
# menus and dialogs that use them.
target_link_libraries(qm_spine PUBLIC qm_control_flow qm_menus qm_dialogs qm_system_values qm_prompts)
include(${CMAKE_CURRENT_LIST_DIR}/critical_error.cmake)

# The installer goes to bin; the English module and listerrs.idx, which makers
# ship beside their installers, go to share/quillmar (data/CMakeLists.txt).
# Deferred to the end of this directory, where the quillmar target exists.
cmake_language(DEFER CALL install TARGETS quillmar RUNTIME DESTINATION bin)
