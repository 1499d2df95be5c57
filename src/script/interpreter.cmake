# qm_interpreter: the script sources (module and script found and read), the
# statement loop with its argument preparation, and the dispatch table.
add_library(qm_interpreter STATIC
  interpreter.cpp
  script_sources.cpp
  statement_table.cpp
)
target_include_directories(qm_interpreter PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_interpreter PUBLIC cxx_std_20)
target_link_libraries(qm_interpreter PUBLIC qm_script qm_scramble qm_libformat qm_reporter qm_platform)
