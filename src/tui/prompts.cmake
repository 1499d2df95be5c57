# qm_prompts: the prompts and boxes, the key reader with bound procedures,
# the reporter's windowed path and the prompt statements.
add_library(qm_prompts STATIC
  confirm_exit.cpp
  key_reader.cpp
  message_boxes.cpp
  one_moment.cpp
  prompt_statements.cpp
  prompts_text_box.cpp
  prompts_trace_view.cpp
  prompts.cpp
  prompts_ui.cpp
  reporter_windows.cpp
  scrolling_box.cpp
)
target_include_directories(qm_prompts PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_prompts PUBLIC cxx_std_20)
# The statements and the per-run interface read the Installer: qm_spine,
# which links this library in turn (a cycle of static libraries, which the
# linker is given twice over).
target_link_libraries(qm_prompts PUBLIC qm_tui qm_control_flow qm_reporter qm_messages qm_interpreter qm_platform qm_spine)
