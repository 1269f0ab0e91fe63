# Checks that building vt_runnable (what scripts/run builds) also makes what the program reads at run time beside
# bin/: the default scene archives and the bundle folders. A target left out builds under "all" only, so a first
# scripts/run would start without it.
#
# Called with -DNINJA=<ninja> -DBUILD_DIR=<build folder> -DEXPECTED=<target;...> (Ninja's names, relative to the build
# folder), each of which must be an input of vt_runnable.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t query vt_runnable
    OUTPUT_VARIABLE query RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ninja could not tell the inputs of vt_runnable")
endif()
# "vt_runnable:", "  input: phony", one indented line per input, then "  outputs:".
string(REGEX REPLACE "\n  outputs:.*" "" query "${query}")
string(REGEX REPLACE "^.*\n  input: [^\n]*\n" "" query "${query}")
string(REGEX REPLACE "[ \t]+" "" query "${query}")
string(REPLACE "\n" ";" inputs "${query}")
foreach(expected ${EXPECTED})
    if(NOT expected IN_LIST inputs)
        message(FATAL_ERROR "vt_runnable does not build ${expected}, which the program needs at run time "
                            "(its inputs: ${inputs})")
    endif()
endforeach()
message(STATUS "vt_runnable builds ${EXPECTED}")
