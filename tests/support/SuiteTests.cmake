# Run after a test program is built: lists its test suites and writes one
# CTest entry per suite, the whole suite run in one process
# (`<program>.<Suite>`, `--gtest_filter=<Suite>.*`). For suites of pure
# logic, where starting a process for each test costs far more than the
# test. The suites come from the program itself, so a new suite gets its
# entry without a change here.
#
# -D TEST_EXECUTABLE=  the program
# -D TEST_NAME=        its name, the entries' prefix
# -D SUITES=           the suites to run this way, or ALL
# -D TIMEOUT=          each entry's CTest timeout, in seconds
# -D CTEST_FILE=       the file of entries to write
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite stands at the start of its line as "Suite." (a typed or
# parameterised one with a comment after it); its tests follow, indented.
# Only the suite lines are kept before the text is split into a list, so
# that no bracket in a parameter's printed value can join list items.
string(REGEX REPLACE "\n[ \t][^\n]*" "" suiteLines "\n${listing}")
string(REGEX REPLACE "\\.[ \t]+#[^\n]*" "." suiteLines "${suiteLines}")
string(REPLACE "\n" ";" suiteLines "${suiteLines}")
set(found)
foreach(line IN LISTS suiteLines)
  if(line MATCHES "^([^ \t#]+)\\.$")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT found)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${listing}")
endif()

if(SUITES STREQUAL "ALL")
  set(chosen ${found})
else()
  # A suite named here but no longer in the program would leave its tests
  # to no entry at all if renamed: say so instead.
  set(chosen ${SUITES})
  foreach(suite IN LISTS chosen)
    if(NOT suite IN_LIST found)
      message(FATAL_ERROR "${TEST_NAME} has no test suite ${suite} (its suites: ${found})")
    endif()
  endforeach()
endif()

set(content "")
foreach(suite IN LISTS chosen)
  string(APPEND content
    "add_test([==[${TEST_NAME}.${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${TEST_NAME}.${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
