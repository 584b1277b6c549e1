# Run by CTest before the tests (a test include file): adds the tests of
# PROGRAM's suites, each a process running one or more whole suites. Starting
# a sanitizer build of the core tests costs about half a CPU-second, more than
# most suites take; so consecutive suites share a process until it holds at
# least GROUP_TESTS tests, and the process's output still names each test
# that failed. A shared process is named by its suites joined with "+", so
# that -R with a suite's name selects it.
#
# A suite named in SPLIT ("Suite=N") runs as N tests instead, each a process
# running every N-th of its tests (gtest's sharding), so that a long suite
# does not set the run's wall time alone; its tests are named Suite/1ofN ...
#
# Set by the include file: PROGRAM, LIST_FILE (the suites and their numbers of
# tests, listed again when the program is newer), ENVIRONMENT (the tests'
# environment), TIMEOUT (seconds the listing may take), SPLIT (suites that run
# as several tests), GROUP_TESTS (the tests a shared process gathers).
if(NOT EXISTS "${PROGRAM}")
  add_test(wyndra_tests_NOT_BUILT "${PROGRAM}")
  return()
endif()
if(NOT EXISTS "${LIST_FILE}" OR "${PROGRAM}" IS_NEWER_THAN "${LIST_FILE}")
  # CTest reads this file without CMAKE_COMMAND, so the listing's environment
  # is set here for the call and put back after it.
  foreach(setting IN LISTS ENVIRONMENT)
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${setting}")
    set(saved_${CMAKE_MATCH_1} "$ENV{${CMAKE_MATCH_1}}")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
  endforeach()
  execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    TIMEOUT ${TIMEOUT} OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  foreach(setting IN LISTS ENVIRONMENT)
    string(REGEX MATCH "^([^=]+)=" matched "${setting}")
    set(ENV{${CMAKE_MATCH_1}} "${saved_${CMAKE_MATCH_1}}")
  endforeach()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
  endif()
  # A suite is a line that does not start with a blank: "Suite." or
  # "Prefix/Suite.  # TypeParam = ..."; its tests are the lines after it,
  # which do. Each entry is "Suite.=<tests>".
  # Brackets and semicolons in the parameters' texts would join list items.
  string(REGEX REPLACE "[][;]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(entries "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ][^ ]*\\.)")
      if(NOT suite STREQUAL "")
        list(APPEND entries "${suite}=${tests}")
      endif()
      set(suite "${CMAKE_MATCH_1}")
      set(tests 0)
    elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
      math(EXPR tests "${tests} + 1")
    endif()
  endforeach()
  if(NOT suite STREQUAL "")
    list(APPEND entries "${suite}=${tests}")
  endif()
  file(WRITE "${LIST_FILE}" "${entries}")
endif()
file(READ "${LIST_FILE}" entries)

# Adds the shared process of the suites gathered so far, if any.
macro(add_gathered)
  if(gathered_names)
    string(JOIN "+" group_name ${gathered_names})
    string(JOIN ":" group_filter ${gathered_filters})
    add_test("${group_name}" "${PROGRAM}" "--gtest_filter=${group_filter}")
    set_tests_properties("${group_name}" PROPERTIES ENVIRONMENT "${ENVIRONMENT}")
  endif()
  set(gathered_names "")
  set(gathered_filters "")
  set(gathered_tests 0)
endmacro()

set(gathered_names "")
set(gathered_filters "")
set(gathered_tests 0)
set(unsplit "${SPLIT}")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^(.*\\.)=([0-9]+)$" matched "${entry}")
  set(suite "${CMAKE_MATCH_1}")
  set(tests "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\\.$" "" name "${suite}")
  set(shards 1)
  foreach(split IN LISTS SPLIT)
    if(split MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
      set(shards ${CMAKE_MATCH_2})
      list(REMOVE_ITEM unsplit "${split}")
    endif()
  endforeach()
  if(shards LESS 2)
    list(APPEND gathered_names "${name}")
    list(APPEND gathered_filters "${suite}*")
    math(EXPR gathered_tests "${gathered_tests} + ${tests}")
    if(NOT gathered_tests LESS GROUP_TESTS)
      add_gathered()
    endif()
    continue()
  endif()
  # gtest shards the tests the filter leaves: each of the suite's tests runs
  # in exactly one of them.
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test("${name}/${shard}of${shards}" "${PROGRAM}" "--gtest_filter=${suite}*")
    set_tests_properties("${name}/${shard}of${shards}" PROPERTIES ENVIRONMENT
      "${ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}" COST 1000)
  endforeach()
endforeach()
add_gathered()
# A split whose suite was renamed or removed would quietly run it whole again.
foreach(split IN LISTS unsplit)
  message(WARNING "${PROGRAM} has no suite to split as ${split}")
endforeach()
