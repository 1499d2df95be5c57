# qm_script: script line reader, keyword table, statement compiler and the
# shared argument forms. Pure code: no machine, no host.
add_library(qm_script STATIC
  argument_forms.cpp
  compiler.cpp
  keyword_table.cpp
  script_reader.cpp
)
target_include_directories(qm_script PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_script PUBLIC cxx_std_20)
