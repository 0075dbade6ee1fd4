# Runs fundtage-cli with ARGS in the fixture folder and compares its exit status and standard output with
# what is expected: the whole output (EXPECTED, a file) or texts it must hold (STDOUT_HAS). Used by ctest; see
# tests/CMakeLists.txt.
# The arguments and the texts come separated by "|", since a ";" would split them on the way here; a
# backslash and an n in a text stand for a line break.
string(REPLACE "|" ";" args "${ARGS}")
set(input)
if(DEFINED INPUT)
    set(input INPUT_FILE ${DATA_DIR}/${INPUT})
endif()
string(REPLACE "|" ";" stdout_has "${STDOUT_HAS}")
string(REPLACE "\\n" "\n" stdout_has "${stdout_has}")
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
foreach(text IN LISTS stdout_has)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "standard output lacks '${text}':\n${out}")
    endif()
endforeach()
if(DEFINED EXPECTED)
    file(READ ${EXPECTED} expected)
    if(NOT out STREQUAL expected)
        file(WRITE ${ACTUAL} "${out}")
        message(FATAL_ERROR "output differs from ${EXPECTED}; actual output in ${ACTUAL}:\n${out}")
    endif()
endif()
