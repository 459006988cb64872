# The manual pages against the programs' --help, and their lint
# (tests/manuals/): mandoc and man-db come from scripts/install-deps.sh.
find_program(NOTIONEX_MANDOC mandoc)
if(NOT NOTIONEX_MANDOC)
    # Named all the same, so that the test fails saying what is missing.
    set(NOTIONEX_MANDOC mandoc-is-not-installed)
endif()
target_compile_definitions(notionex_tests PRIVATE NOTIONEX_MANDOC="${NOTIONEX_MANDOC}")
add_dependencies(notionex_tests notionex crdtool notionex_man_and_doc)
