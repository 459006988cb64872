# The window under a private Wayland compositor (weston, from scripts/install-deps.sh);
# skipped, with the reason, where no compositor starts.
add_test(NAME window.under_wayland COMMAND ${CMAKE_SOURCE_DIR}/tests/shell/wayland_test.sh $<TARGET_FILE:notionex>)
set_tests_properties(window.under_wayland PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
