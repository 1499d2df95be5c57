# qm_control_flow: If/Else/EndIf, While, labels and GoTo, InCase, procedures,
# LetButton, further scripts and EndScript/SoLong.
add_library(qm_control_flow STATIC
  control_flow_common.cpp
  control_flow_end_script.cpp
  control_flow_goto.cpp
  control_flow_if_else.cpp
  control_flow_let_button.cpp
  control_flow_procedures.cpp
  control_flow_scripts.cpp
  control_flow_while.cpp
)
target_include_directories(qm_control_flow PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_control_flow PUBLIC cxx_std_20)
target_link_libraries(qm_control_flow PUBLIC qm_statements qm_interpreter qm_script qm_scramble qm_reporter qm_values qm_platform)
