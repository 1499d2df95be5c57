# qm_cp437: code page 437 against Unicode and UTF-8 (pure; the maker tools link it too).
# qm_screen: video memory, presenters (ncursesw, headless), key scripts, screen log,
# key recording, tick clocks.
add_library(qm_cp437 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
)
target_include_directories(qm_cp437 PUBLIC ${PROJECT_SOURCE_DIR}/src)

add_library(qm_screen STATIC
  ${CMAKE_CURRENT_LIST_DIR}/screen_placeholder.cpp
)
target_include_directories(qm_screen PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qm_screen PUBLIC qm_cp437 PkgConfig::NCURSESW)
