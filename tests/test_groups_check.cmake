# Run once a suite that is split into groups is built (cmake -P): fails when
# the program has a test function that none of its CTest entries runs, which
# happens when its declaration is not where korva_test_functions() looks.
#   -DPROGRAM=<suite program> -DFUNCTIONS=<the functions the entries run, comma-separated>
cmake_minimum_required(VERSION 3.21)
execute_process(COMMAND ${PROGRAM} -functions OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} -functions failed (${status})")
endif()
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" listed "${listed}")
string(REPLACE "," ";" FUNCTIONS "${FUNCTIONS}")
foreach(function IN LISTS listed)
    string(REGEX REPLACE "\\(\\)$" "" function "${function}")
    if(NOT function IN_LIST FUNCTIONS)
        message(FATAL_ERROR "${PROGRAM}: no CTest entry runs ${function}(); declare it with the suite's other test functions")
    endif()
endforeach()
