# The draft kill test runs briefly in the unit tests (DraftKill.*); the long run,
# by hand: cmake --build build --target draft_kill_long
add_custom_target(draft_kill_long
    COMMAND ${CMAKE_COMMAND} -E env NOTIONEX_DRAFT_KILLS=1000 $<TARGET_FILE:notionex_tests> --gtest_filter=DraftKill.*
    DEPENDS notionex_tests notionex-headless
    USES_TERMINAL)
