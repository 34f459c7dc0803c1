# Runs chmcmd on PROJECT_DIR/Kelvaro.hhp and fails when it reports an error or a missing file
# (chmcmd itself exits 0 for those).
execute_process(COMMAND ${CHMCMD} --verbosity 1 Kelvaro.hhp
                WORKING_DIRECTORY ${PROJECT_DIR}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
string(APPEND out "${err}")
if(NOT code EQUAL 0 OR out MATCHES "[Ee]rror|[Ww]arning|not found|[Mm]issing" OR NOT EXISTS ${PROJECT_DIR}/Kelvaro.chm)
  message(FATAL_ERROR "chmcmd failed (${code}):\n${out}")
endif()
