# qm_menus: the menu engine (sizing, the key loop, marks and the description
# window) and the GetMenuChoice statement.
add_library(qm_menus STATIC
  menu_cursor.cpp
  menu_engine.cpp
  menu_layout.cpp
  menu_statement.cpp
)
target_include_directories(qm_menus PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_features(qm_menus PUBLIC cxx_std_20)
# The engine draws through the prompts and the statement reads the Installer;
# both come with qm_spine (src/startup/spine.cmake), which registers the
# statement and lists the prompts after the menus. The prompts are not a
# dependency of qm_menus, which would close a cycle with the spine.
target_link_libraries(qm_menus PUBLIC qm_tui qm_statements qm_values qm_interpreter qm_platform)
