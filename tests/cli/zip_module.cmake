# The CLI loads the ZIP module from the one place relative to its own file, MODULE_PATH (as the build and the
# installation put it): a copy of the program in a folder of its own reads no archive, though the module lies
# at that path from the current folder and in the folder LD_LIBRARY_PATH names; it says why and goes on with
# the next file. With the module put where it belongs beside the copy, the same run reads the archive.
# Used by ctest: CLI, MODULE (the built module), MODULE_PATH, DATA_DIR, WORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/bin")
file(COPY "${CLI}" DESTINATION "${WORK_DIR}/bin")
get_filename_component(cli_name "${CLI}" NAME)
get_filename_component(cli_dir "${CLI}" DIRECTORY)
get_filename_component(module_dir "${MODULE}" DIRECTORY)
cmake_path(ABSOLUTE_PATH MODULE_PATH BASE_DIRECTORY "${WORK_DIR}/bin" NORMALIZE OUTPUT_VARIABLE beside_copy)

function(run_copy expected_status)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${module_dir}"
                            "${WORK_DIR}/bin/${cli_name}" --json "${DATA_DIR}/finds.zip" "${DATA_DIR}/finds.gpx"
                    WORKING_DIRECTORY "${cli_dir}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL expected_status)
        message(FATAL_ERROR "exit status ${status}, not ${expected_status}\n${out}${err}")
    endif()
    # The lines as a list: a ";" of theirs would split them further.
    string(REPLACE ";" "," lines "${out}")
    string(REGEX MATCHALL "[^\n]+" lines "${lines}")
    list(LENGTH lines count)
    if(NOT count EQUAL 2)
        message(FATAL_ERROR "${count} lines, not one per file:\n${out}")
    endif()
    list(GET lines 0 archive_line)
    list(GET lines 1 gpx_line)
    set(archive_line "${archive_line}" PARENT_SCOPE)
    if(NOT gpx_line MATCHES "\"error\":null,.*\"findCount\":\"6\"")
        message(FATAL_ERROR "the file after the archive was not read:\n${gpx_line}")
    endif()
endfunction()

run_copy(1)
set(expected "\"error\":\"ZIP-Archive lassen sich nicht lesen: das Modul „${beside_copy}“, das sie entpackt, fehlt")
string(FIND "${archive_line}" "${expected}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the archive was read or refused for another reason:\n${archive_line}\nexpected: ${expected}")
endif()

get_filename_component(beside_copy_dir "${beside_copy}" DIRECTORY)
file(COPY "${MODULE}" DESTINATION "${beside_copy_dir}")
run_copy(0)
if(NOT archive_line MATCHES "\"error\":null,.*\"findCount\":\"6\"")
    message(FATAL_ERROR "the archive was not read with the module beside the copy:\n${archive_line}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
