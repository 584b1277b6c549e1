# Rebuilds the formatter's golden table with gfortran and checks it is the one
# the tests compare against, so the table stays gfortran's own output.
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GFORTRAN}" "${SOURCE}" -o "${WORK_DIR}/make_golden"
                RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "gfortran could not build ${SOURCE}")
endif()
execute_process(COMMAND "${WORK_DIR}/make_golden" OUTPUT_FILE "${WORK_DIR}/golden.txt"
                RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "make_golden failed")
endif()
file(READ "${WORK_DIR}/golden.txt" fresh)
file(READ "${GOLDEN}" kept)
if(NOT fresh STREQUAL kept)
  message(FATAL_ERROR "${GOLDEN} differs from what gfortran writes now")
endif()
