# The real window under Xvfb (Xvfb, xdotool and ImageMagick come from scripts/install-deps.sh).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(close_window ${CMAKE_SOURCE_DIR}/tests/shell/close_window.c)
target_link_libraries(close_window PRIVATE PkgConfig::X11)
add_dependencies(notionex_tests close_window)
add_test(NAME window.real_window_under_xvfb
         COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/window_test.sh $<TARGET_FILE:notionex>
                 $<TARGET_FILE:notionex-headless> $<TARGET_FILE:close_window>)
set_tests_properties(window.real_window_under_xvfb PROPERTIES TIMEOUT 120)
