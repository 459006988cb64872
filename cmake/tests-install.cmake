# Installing into a scratch DESTDIR and building the Debian package
# (desktop-file-utils, shared-mime-info and dpkg-dev come from scripts/install-deps.sh).
add_test(NAME install.destdir_desktop_entry_and_package
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install.destdir_desktop_entry_and_package PROPERTIES TIMEOUT 300)
