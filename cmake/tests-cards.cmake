# Card files: the command-line tool's end-to-end tests, the kill test and the
# short fuzz run.

target_compile_definitions(notionex_tests PRIVATE NOTIONEX_CRDTOOL="$<TARGET_FILE:crdtool>")
add_dependencies(notionex_tests crdtool)
