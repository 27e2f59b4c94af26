# cmake -DPROGRAM=... -DOPTION=... -DEXPECTED=<regex> -P InfoOptionsCheck.cmake
# The program answers the option with status 0 and the text, and starts nothing.
execute_process(COMMAND ${PROGRAM} ${OPTION} RESULT_VARIABLE status OUTPUT_VARIABLE out
  ERROR_VARIABLE err TIMEOUT 20)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${OPTION}: status ${status}; ${err}")
endif()
if(NOT out MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${OPTION}: unexpected output: ${out}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${OPTION}: wrote to standard error: ${err}")
endif()
