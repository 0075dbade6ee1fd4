# Runs fundtage-cli with ARGS in an empty temporary folder and compares its exit status and standard output
# with what is expected: the whole output (EXPECTED, a file) or texts it must hold (STDOUT_HAS). Used by
# ctest; see tests/CMakeLists.txt.
# The arguments and the texts come separated by "|", since a ";" would split them on the way here; a
# backslash and an n in a text stand for a line break. An argument that names a file of DATA_DIR is passed
# by its absolute path, and the output names it by its plain name again, as the reference outputs do.
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" stdout_has "${STDOUT_HAS}")
string(REPLACE "\\n" "\n" stdout_has "${stdout_has}")
set(cli_args)
foreach(arg IN LISTS args)
    if(NOT arg STREQUAL "" AND NOT IS_DIRECTORY "${DATA_DIR}/${arg}" AND EXISTS "${DATA_DIR}/${arg}")
        set(arg "${DATA_DIR}/${arg}")
    endif()
    list(APPEND cli_args "${arg}")
endforeach()

if(DEFINED ENV{TMPDIR})
    set(temp "$ENV{TMPDIR}")
elseif(DEFINED ENV{TEMP})
    set(temp "$ENV{TEMP}")
else()
    set(temp /tmp)
endif()
string(RANDOM LENGTH 12 token)
set(work "${temp}/fundtage-cli-test-${token}")
file(MAKE_DIRECTORY "${work}")
execute_process(
    COMMAND ${CLI} ${cli_args}
    WORKING_DIRECTORY ${work}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
file(GLOB left_behind LIST_DIRECTORIES true "${work}/*" "${work}/.*")
file(REMOVE_RECURSE "${work}")
string(REPLACE "${DATA_DIR}/" "" out "${out}")
string(REPLACE "${DATA_DIR}/" "" err "${err}")

if(left_behind)
    message(FATAL_ERROR "the run left files in its working folder: ${left_behind}")
endif()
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
