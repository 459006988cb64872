# Installing into a scratch DESTDIR, and building the Debian package twice with
# scripts/package.sh (its tools, lintian and the desktop and icon tools come from
# scripts/install-deps.sh). The two release builds make it the longest test.
add_test(NAME install.destdir_desktop_entry_and_package
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install.destdir_desktop_entry_and_package PROPERTIES TIMEOUT 900)
