find_package(GTest REQUIRED)
include(GoogleTest)

# All unit and flow tests live in one GoogleTest program.
file(GLOB_RECURSE NOTIONEX_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
add_executable(notionex_tests ${NOTIONEX_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/test_support.cpp)
target_include_directories(notionex_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(notionex_tests PRIVATE notionex_shell notionex_platform_testing
                                             GTest::gtest GTest::gtest_main GTest::gmock)
target_compile_definitions(notionex_tests PRIVATE
    NOTIONEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NOTIONEX_BINARY_DIR="${CMAKE_BINARY_DIR}"
    NOTIONEX_SHARE_DIR="${NOTIONEX_SHARE_DIR}")
add_dependencies(notionex_tests notionex-headless notionex_data)
gtest_discover_tests(notionex_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)

# Further test programs (crash tests, fuzz runs, the real window) add themselves here.
file(GLOB NOTIONEX_EXTRA_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/tests-*.cmake)
foreach(extra ${NOTIONEX_EXTRA_TEST_FILES})
    include(${extra})
endforeach()
