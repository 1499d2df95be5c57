# qm_messages: the message catalog the installer fetches its texts from.
add_library(qm_messages STATIC message_catalog.cpp)
target_include_directories(qm_messages PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qm_messages PUBLIC qm_msgformat)
