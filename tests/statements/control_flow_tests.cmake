# The control-flow tests join statements_tests.
target_sources(statements_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/control_flow_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_flow_binary_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_flow_random_test.cpp
)
target_link_libraries(statements_tests PRIVATE qm_statements)
