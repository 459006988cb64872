# The print service round trip: a private scheduler, a PDF queue, a report
# printed through the headless runner, and queues that cannot print.
add_test(NAME cups_round_trip
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/printing/cups_round_trip.sh $<TARGET_FILE:notionex-headless>)
set_tests_properties(cups_round_trip PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
