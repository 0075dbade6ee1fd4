# Runs fundtage-cli with ARGS in the fixture folder and compares its exit status and standard output with
# what is expected. Used by ctest; see tests/CMakeLists.txt.
# The arguments come separated by "|", since a ";" would split them on the way here.
string(REPLACE "|" ";" args "${ARGS}")
set(input)
if(DEFINED INPUT)
    set(input INPUT_FILE ${DATA_DIR}/${INPUT})
endif()
execute_process(
    COMMAND ${CLI} ${args}
    WORKING_DIRECTORY ${DATA_DIR}
    ${input}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
if(NOT status EQUAL EXPECTED_STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_STATUS}\nstderr: ${err}")
endif()
if(DEFINED EXPECTED_STDERR AND NOT err MATCHES "${EXPECTED_STDERR}")
    message(FATAL_ERROR "stderr does not match '${EXPECTED_STDERR}':\n${err}")
endif()
if(DEFINED EXPECTED)
    file(READ ${EXPECTED} expected)
    if(NOT out STREQUAL expected)
        file(WRITE ${ACTUAL} "${out}")
        message(FATAL_ERROR "output differs from ${EXPECTED}; actual output in ${ACTUAL}:\n${out}")
    endif()
endif()
