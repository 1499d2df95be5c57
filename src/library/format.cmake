# qm_libformat: product library records, volumes, the appended form, FindMember.
# Pure format code: readers work on byte sources, never on the machine.
add_library(qm_libformat STATIC
  ${CMAKE_CURRENT_LIST_DIR}/byte_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_identification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find_member.cpp
  ${CMAKE_CURRENT_LIST_DIR}/header_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_trailer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_unpack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volume_set.cpp
)
target_include_directories(qm_libformat PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_libformat PUBLIC cxx_std_20)
target_link_libraries(qm_libformat PUBLIC qm_codec)
