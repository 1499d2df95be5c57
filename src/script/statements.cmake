# qm_statements: the statements that compute and change single values (text
# lines, Beep, Delay, counters, scrambling, built-in assignments), the
# arithmetic evaluator and the conditions of If and While.
add_library(qm_statements STATIC
  arithmetic.cpp
  beep_delay.cpp
  builtin_assignments.cpp
  conditions.cpp
  counters.cpp
  logical_tests_port.cpp
  text_line_statements.cpp
  value_statements.cpp
)
target_include_directories(qm_statements PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_statements PUBLIC cxx_std_20)
target_link_libraries(qm_statements PUBLIC qm_interpreter qm_reporter qm_values qm_survey qm_tui qm_platform)
