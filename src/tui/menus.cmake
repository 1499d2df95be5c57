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
# both come with qm_spine, which registers the statement. qm_spine is defined
# later (src/startup), so the link to it waits until the tree is read. The
# prompts follow the menus on that link line instead of being a dependency of
# qm_menus, which would close a cycle with the spine and the prompts.
target_link_libraries(qm_menus PUBLIC qm_tui qm_statements qm_values qm_interpreter qm_platform)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL target_link_libraries qm_spine PUBLIC qm_menus qm_prompts)
