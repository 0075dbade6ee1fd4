# Checks the export generator against the CLI: the same arguments give the same bytes, another seed other
# bytes, and the analysis finds exactly the finds, days and lines the generator says it wrote, in the plain
# export and in the varied one (--varied), whose caches show more types than the plain one has. A fault in
# either (a miscounted find, a date the scan cannot read, a line layout the scan does not expect) shows here.
#
# cmake -DGENERATOR=... -DCLI=... -DWORK_DIR=... -P check_export.cmake

set(finds 300)
file(MAKE_DIRECTORY "${WORK_DIR}")

function(generate out seed summary_var)
    execute_process(COMMAND "${GENERATOR}" ${finds} "${out}" ${seed} ${ARGN}
                    OUTPUT_VARIABLE summary RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "generator failed (${rc})")
    endif()
    set(${summary_var} "${summary}" PARENT_SCOPE)
endfunction()

generate("${WORK_DIR}/a.gpx" 7 summary_a)
generate("${WORK_DIR}/b.gpx" 7 summary_b)
generate("${WORK_DIR}/c.gpx" 8 summary_c)
file(SHA256 "${WORK_DIR}/a.gpx" hash_a)
file(SHA256 "${WORK_DIR}/b.gpx" hash_b)
file(SHA256 "${WORK_DIR}/c.gpx" hash_c)
if(NOT hash_a STREQUAL hash_b OR NOT summary_a STREQUAL summary_b)
    message(FATAL_ERROR "same arguments, different exports")
endif()
if(hash_a STREQUAL hash_c)
    message(FATAL_ERROR "another seed gave the same export")
endif()

function(check_analysis file summary)
    if(NOT summary MATCHES "^finds=([0-9]+) days=([0-9]+) lines=([0-9]+) bytes=([0-9]+)$")
        message(FATAL_ERROR "unexpected summary: ${summary}")
    endif()
    set(want_finds ${CMAKE_MATCH_1})
    set(want_days ${CMAKE_MATCH_2})
    set(want_lines ${CMAKE_MATCH_3})
    set(want_bytes ${CMAKE_MATCH_4})
    file(SIZE "${file}" size)
    if(NOT want_finds EQUAL finds OR NOT size EQUAL want_bytes)
        message(FATAL_ERROR "summary ${summary} does not describe the file of ${size} bytes")
    endif()

    execute_process(COMMAND "${CLI}" --json "${file}" OUTPUT_VARIABLE report RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "fundtage-cli failed (${rc}): ${report}")
    endif()
    string(JSON find_count GET "${report}" findCount)
    string(JSON line_count GET "${report}" lineCount)
    string(JSON date_entries LENGTH "${report}" dates)
    string(JSON day_lines LENGTH "${report}" perDay)
    string(JSON error TYPE "${report}" error)
    set(got "finds=${find_count}/${date_entries} days=${day_lines} lines=${line_count} error=${error}")
    set(want "finds=${want_finds}/${want_finds} days=${want_days} lines=${want_lines} error=NULL")
    if(NOT got STREQUAL want)
        message(FATAL_ERROR "fundtage-cli found ${got}, the generator wrote ${want}")
    endif()
    message(STATUS "${got}")
    set(report "${report}" PARENT_SCOPE)
endfunction()

check_analysis("${WORK_DIR}/a.gpx" "${summary_a}")
generate("${WORK_DIR}/v.gpx" 7 summary_v --varied)
check_analysis("${WORK_DIR}/v.gpx" "${summary_v}")
# The same finds on the same days, their caches varied: the plain export has ten cache types.
string(REGEX REPLACE " lines=.*" "" finds_a "${summary_a}")
string(REGEX REPLACE " lines=.*" "" finds_v "${summary_v}")
string(JSON types LENGTH "${report}" statistics cacheTypes)
if(NOT finds_a STREQUAL finds_v OR types LESS_EQUAL 10)
    message(FATAL_ERROR "varied export: ${summary_v} against ${summary_a}, ${types} cache types")
endif()
