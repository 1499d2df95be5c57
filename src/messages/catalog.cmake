# qm_messages: the message catalog the installer fetches its texts from.
add_library(qm_messages STATIC message_catalog.cpp)
target_include_directories(qm_messages PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qm_messages PUBLIC qm_msgformat)

# qm_reporter: the error reporter and the language module loader, which read
# the machine's files and write its console.
add_library(qm_reporter STATIC error_reporter.cpp language_loader.cpp)
target_include_directories(qm_reporter PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qm_reporter PUBLIC qm_messages qm_msgformat qm_platform)
