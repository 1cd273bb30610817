# Run after zel_unit links: lists its tests and writes one ctest test per GoogleTest suite, run
# as `zel_unit --gtest_filter=Suite.*`. One process per suite instead of one per test: starting
# the test binary (its static set-up, and a sanitizer's at that) costs more than most tests, and
# a failing suite's output still names the failing test.
# Inputs: TEST_EXECUTABLE, the binary; CTEST_FILE, the file to write.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed: ${status}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # a suite's line starts in the first column and its name ends with a dot; its tests are indented
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
           "add_test([=[${suite}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
