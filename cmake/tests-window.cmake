# The real window under Xvfb (Xvfb, xdotool and ImageMagick come from scripts/install-deps.sh;
# PkgConfig::X11 from the top CMakeLists.txt).
add_executable(close_window ${CMAKE_SOURCE_DIR}/tests/shell/close_window.c)
target_link_libraries(close_window PRIVATE PkgConfig::X11)
add_dependencies(notionex_tests close_window)
add_test(NAME window.real_window_under_xvfb
         COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/window_test.sh $<TARGET_FILE:notionex>
                 $<TARGET_FILE:notionex-headless> $<TARGET_FILE:close_window>)
set_tests_properties(window.real_window_under_xvfb PROPERTIES TIMEOUT 300)

# The window on a 1366 x 768 screen with a window manager: it fits, F11 and
# Alt+Enter toggle the full screen, Alt+Enter never acts as Enter.
add_test(NAME window.fits_a_laptop_screen_and_toggles_full_screen
         COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/window_fit_test.sh $<TARGET_FILE:notionex>)
set_tests_properties(window.fits_a_laptop_screen_and_toggles_full_screen PROPERTIES TIMEOUT 300)

# A machine with no display at all, the environment of a fresh start.
add_test(NAME window.no_display_says_so_and_ends
         COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/no_display_test.sh $<TARGET_FILE:notionex>)
set_tests_properties(window.no_display_says_so_and_ends PROPERTIES TIMEOUT 300)

# The real window's clipboard (xclip) and mouse wheel (xdotool), against the
# headless runner's paste and wheel lines.
add_test(NAME window.pastes_the_x_clipboard_and_scrolls_with_the_wheel
         COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/window_input_test.sh $<TARGET_FILE:notionex>
                 $<TARGET_FILE:notionex-headless> $<TARGET_FILE:crdtool> $<TARGET_FILE:close_window>)
set_tests_properties(window.pastes_the_x_clipboard_and_scrolls_with_the_wheel PROPERTIES TIMEOUT 300)

# A window manager that drops the window's first request to be shown, as one
# starting at the same moment as the program can: the window still shows.
add_executable(drop_first_map ${CMAKE_SOURCE_DIR}/tests/shell/drop_first_map.c)
target_link_libraries(drop_first_map PRIVATE PkgConfig::X11)
add_dependencies(notionex_tests drop_first_map)
add_test(NAME window.shows_when_the_window_manager_drops_its_first_map
         COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/window_map_test.sh $<TARGET_FILE:notionex>
                 $<TARGET_FILE:drop_first_map> $<TARGET_FILE:close_window>)
set_tests_properties(window.shows_when_the_window_manager_drops_its_first_map PROPERTIES TIMEOUT 300)
