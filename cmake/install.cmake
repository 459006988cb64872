# Installing and packaging: `cmake --install` puts the three programs in bin/,
# the shipped data in share/notionex/, and the desktop integration (a .desktop
# entry, hicolor icons, the idea file's MIME type, man pages, crdtool's bash
# completion) where a freedesktop desktop looks for them; `cpack -G DEB` packs
# the same tree.
#
# The programs find the shipped data relative to their own place
# (NOTIONEX_SHARE_FROM_BIN, bin/../share/notionex), so an install works under
# any prefix and DESTDIR; run from the build tree they use its share directory.

set(NOTIONEX_SHARE_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/notionex)
file(RELATIVE_PATH NOTIONEX_SHARE_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${NOTIONEX_SHARE_INSTALL_DIR})
foreach(program notionex notionex-headless)
    target_compile_definitions(${program} PRIVATE NOTIONEX_SHARE_FROM_BIN="${NOTIONEX_SHARE_FROM_BIN}"
                                                  NOTIONEX_VERSION="${PROJECT_VERSION}")
endforeach()

# The icons, drawn at build time from the program's own ideas picture (an index
# card with a light bulb) by the functions that draw the window's icon, at the
# sizes desktops ask for and as a scalable SVG; the same picture stands for
# idea files.
set(NOTIONEX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(NOTIONEX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_args --svg ideas_column ${NOTIONEX_ICON_DIR}/notionex.svg)
set(icon_outputs ${NOTIONEX_ICON_DIR}/notionex.svg)
foreach(size ${NOTIONEX_ICON_SIZES})
    list(APPEND icon_args --icon ideas_column ${size} ${NOTIONEX_ICON_DIR}/notionex-${size}.png)
    list(APPEND icon_outputs ${NOTIONEX_ICON_DIR}/notionex-${size}.png)
endforeach()
add_custom_command(
    OUTPUT ${icon_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NOTIONEX_ICON_DIR}
    COMMAND image_builder ${icon_args} ${NOTIONEX_IMAGE_SOURCES}
    DEPENDS image_builder ${NOTIONEX_IMAGE_SOURCES}
    COMMENT "Drawing the desktop icons"
    VERBATIM)
add_custom_target(notionex_icons ALL DEPENDS ${icon_outputs})

# The man pages carry the version and are installed compressed (gzip -n: no
# name or time stamp, so the same sources give the same bytes).
set(NOTIONEX_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(NOTIONEX_VERSION ${PROJECT_VERSION})
find_program(NOTIONEX_GZIP gzip REQUIRED)
set(man_outputs)
foreach(page notionex notionex-headless crdtool)
    configure_file(${CMAKE_SOURCE_DIR}/data/man/${page}.1 ${NOTIONEX_MAN_DIR}/${page}.1 @ONLY)
    add_custom_command(
        OUTPUT ${NOTIONEX_MAN_DIR}/${page}.1.gz
        COMMAND ${NOTIONEX_GZIP} -9nkf ${NOTIONEX_MAN_DIR}/${page}.1
        DEPENDS ${NOTIONEX_MAN_DIR}/${page}.1
        VERBATIM)
    list(APPEND man_outputs ${NOTIONEX_MAN_DIR}/${page}.1.gz)
endforeach()

# What a Debian package keeps in its documentation directory: the copyright
# file (machine-readable: the program's MIT licence and the fonts' own terms)
# and the changelog (compressed, as Debian's policy wants).
# The project's own address, which no person or company reads (.localhost is a
# reserved name), and the years of its copyright, as LICENSE gives them.
set(NOTIONEX_PROJECT_CONTACT "NOTIONEX developers <developers@notionex.localhost>")
set(NOTIONEX_COPYRIGHT_YEARS 2026-2027)
# The package's maintainer, who signs the changelog: the builder's DEBFULLNAME and
# DEBEMAIL when set (Debian's convention), else the project's address.
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
    set(contact_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    set(contact_default "${NOTIONEX_PROJECT_CONTACT}")
endif()
set(NOTIONEX_PACKAGE_CONTACT "${contact_default}" CACHE STRING "The Debian package's maintainer: NAME <ADDRESS>")
set(NOTIONEX_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/data/packaging/changelog.in ${NOTIONEX_DOC_DIR}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/packaging/copyright.in ${NOTIONEX_DOC_DIR}/copyright @ONLY)
add_custom_command(
    OUTPUT ${NOTIONEX_DOC_DIR}/changelog.gz
    COMMAND ${NOTIONEX_GZIP} -9nkf ${NOTIONEX_DOC_DIR}/changelog
    DEPENDS ${NOTIONEX_DOC_DIR}/changelog
    VERBATIM)
add_custom_target(notionex_man_and_doc ALL DEPENDS ${man_outputs} ${NOTIONEX_DOC_DIR}/changelog.gz)

# The AppStream metainfo, which software centres read, named by its id; its
# release is this version.
set(NOTIONEX_APPSTREAM_ID org.notionex.notionex)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/${NOTIONEX_APPSTREAM_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/metainfo/${NOTIONEX_APPSTREAM_ID}.metainfo.xml @ONLY)

# What `cmake --install` installs, built first: a build of some targets only
# (scripts/run.sh builds the three programs) has not drawn the icons or made
# the man pages, and installing builds them instead of failing on a missing
# file. Every target whose files the rules below install belongs here.
add_custom_target(notionex_installed)
add_dependencies(notionex_installed notionex notionex-headless crdtool notionex_data notionex_icons
                 notionex_man_and_doc)
install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target notionex_installed
                    RESULT_VARIABLE built)
    if(NOT built EQUAL 0)
        message(FATAL_ERROR \"Building what is installed failed (see above).\")
    endif()")

install(TARGETS notionex notionex-headless crdtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package, `cmake --install --strip`) also drops the
# compilers' notes kept in .comment, as Debian strips its own programs.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program notionex notionex-headless crdtool)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                            RESULT_VARIABLE stripped)
            if(NOT stripped EQUAL 0)
                message(FATAL_ERROR \"Stripping .comment from \${program} failed.\")
            endif()
        endforeach()
    endif()")
install(FILES ${NOTIONEX_DATA_OUTPUTS} DESTINATION ${NOTIONEX_SHARE_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/notionex.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/notionex.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size ${NOTIONEX_ICON_SIZES} scalable)
    if(size STREQUAL "scalable")
        set(dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable)
        set(file ${NOTIONEX_ICON_DIR}/notionex.svg)
        set(ext svg)
    else()
        set(dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size})
        set(file ${NOTIONEX_ICON_DIR}/notionex-${size}.png)
        set(ext png)
    endif()
    install(FILES ${file} DESTINATION ${dir}/apps RENAME notionex.${ext})
    install(FILES ${file} DESTINATION ${dir}/mimetypes RENAME application-x-notionex-ideas.${ext})
endforeach()
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${NOTIONEX_DOC_DIR}/copyright ${NOTIONEX_DOC_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/metainfo/${NOTIONEX_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# crdtool's bash completion, where bash-completion looks for it: its
# completionsdir (pkg-config), taken relative to its prefix so that it goes
# under ours; without bash-completion, the folder it uses,
# share/bash-completion/completions.
set(completions_default ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
pkg_check_modules(BASH_COMPLETION QUIET bash-completion)
if(BASH_COMPLETION_FOUND)
    pkg_get_variable(bash_completion_dir bash-completion completionsdir)
    pkg_get_variable(bash_completion_prefix bash-completion prefix)
    string(FIND "${bash_completion_dir}" "${bash_completion_prefix}/" at)
    if(at EQUAL 0)
        string(LENGTH "${bash_completion_prefix}/" skip)
        string(SUBSTRING "${bash_completion_dir}" ${skip} -1 completions_default)
    endif()
endif()
set(NOTIONEX_BASH_COMPLETION_DIR "${completions_default}" CACHE STRING
    "Where crdtool's bash completion is installed, relative to the prefix")
install(FILES ${CMAKE_SOURCE_DIR}/data/completion/crdtool.bash DESTINATION ${NOTIONEX_BASH_COMPLETION_DIR}
        RENAME crdtool)

# The Debian package. Its library dependencies are worked out from the programs
# by dpkg-shlibdeps (dpkg-dev); the desktop, MIME and icon caches are refreshed
# by the triggers of the packages that own them.
set(CPACK_PACKAGE_NAME notionex)
set(CPACK_PACKAGE_VENDOR "NOTIONEX developers")
set(CPACK_PACKAGE_CONTACT "${NOTIONEX_PACKAGE_CONTACT}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep ideas on cards in idea files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "NOTIONEX keeps ideas as cards in idea files (.CRD): add, find, view, edit,\n"
       "delete and print them, with a quote of the day and a browser of book and\n"
       "software synopses. Includes notionex-headless, the program driven by a key\n"
       "script, and crdtool, which looks at, exports, imports and repairs card files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
