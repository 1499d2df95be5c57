# qm_cp437: code page 437 against Unicode and UTF-8 (pure; the maker tools link it too).
# qm_screen: presenters (ncursesw, headless), key scripts, screen log, key
# recording, tick clocks, and their set-up from the host options.
add_library(qm_cp437 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
)
target_include_directories(qm_cp437 PUBLIC ${PROJECT_SOURCE_DIR}/src)

add_library(qm_screen STATIC
  ${CMAKE_CURRENT_LIST_DIR}/headless_presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ncurses_presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_colours.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_clock.cpp
)
target_include_directories(qm_screen PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qm_screen PUBLIC qm_cp437 PkgConfig::NCURSESW)
# Wide-character curses (cchar_t, wget_wch) and the ncurses 6 extended colour pairs.
target_compile_definitions(qm_screen PRIVATE _XOPEN_SOURCE_EXTENDED NCURSES_WIDECHAR=1)
