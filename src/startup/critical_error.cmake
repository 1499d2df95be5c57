# The critical-error handler, its box and the Ctrl-Break switch.
target_sources(qm_spine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/critical_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/critical_error_break.cpp
  ${CMAKE_CURRENT_LIST_DIR}/critical_error_run.cpp
)
