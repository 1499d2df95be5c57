# qm_dosfiles: DOS file, directory, search and drive services on host directories.
add_library(qm_dosfiles STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dos_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_datetime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_drive_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_host_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_wildcard.cpp
)
target_include_directories(qm_dosfiles PUBLIC ${PROJECT_SOURCE_DIR}/src)
