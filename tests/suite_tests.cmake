# Run by CTest before the tests (a test include file): adds one test per test
# suite of PROGRAM, which runs the suite's tests in one process. Starting a
# sanitizer build of the core tests costs about a CPU-second, more than most
# of its tests; a process per suite instead of per test takes most of that
# away, and the suite's output still names each test that failed.
#
# A suite named in SPLIT ("Suite=N") runs as N tests instead, each a process
# running every N-th of its tests (gtest's sharding), so that a long suite
# does not set the run's wall time alone; its tests are named Suite/1ofN ...
#
# Set by the include file: PROGRAM, LIST_FILE (the suites, listed again when
# the program is newer), ENVIRONMENT (the tests' environment), TIMEOUT
# (seconds the listing may take), SPLIT (suites that run as several tests).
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
  # "Prefix/Suite.  # TypeParam = ...".
  string(REGEX MATCHALL "(^|\n)[^ \n][^ \n]*\\." suites "${listing}")
  set(names "")
  foreach(suite IN LISTS suites)
    string(STRIP "${suite}" suite)
    list(APPEND names "${suite}")
  endforeach()
  file(WRITE "${LIST_FILE}" "${names}")
endif()
file(READ "${LIST_FILE}" suites)
set(unsplit "${SPLIT}")
foreach(suite IN LISTS suites)
  string(REGEX REPLACE "\\.$" "" name "${suite}")
  set(shards 1)
  foreach(split IN LISTS SPLIT)
    if(split MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
      set(shards ${CMAKE_MATCH_2})
      list(REMOVE_ITEM unsplit "${split}")
    endif()
  endforeach()
  if(shards LESS 2)
    add_test("${name}" "${PROGRAM}" "--gtest_filter=${suite}*")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${ENVIRONMENT}")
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
# A split whose suite was renamed or removed would quietly run it whole again.
foreach(split IN LISTS unsplit)
  message(WARNING "${PROGRAM} has no suite to split as ${split}")
endforeach()
