# qm_dialogs: the Dialog statement in its simple form and its form with
# Multiple, the input box with its line editor and InputDriveLetter.
add_library(qm_dialogs STATIC
  dialog_form.cpp
  dialog_form_keys.cpp
  dialog_multiple.cpp
  dialog_simple.cpp
  dialog_statement.cpp
  input_box.cpp
  input_drive_letter.cpp
  line_editor.cpp
)
target_include_directories(qm_dialogs PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_dialogs PUBLIC cxx_std_20)
# The statement reads the Installer (qm_spine, which registers it).
target_link_libraries(qm_dialogs PUBLIC qm_prompts qm_statements qm_tui qm_values qm_survey qm_interpreter qm_reporter qm_messages qm_platform)
