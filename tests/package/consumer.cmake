# cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -P consumer.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${ARGN}\nfailed (${result}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
list(SORT headers)
set(expected road/global.h road/itemmodel.h road/kernel.h road/objecttreeitem.h road/userwallet.h)
if(NOT headers STREQUAL expected)
    message(FATAL_ERROR "installed headers are\n  ${headers}\nexpected\n  ${expected}")
endif()

string(REPLACE ";" " " flags "${SANITIZER_FLAGS}")
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=${flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=${flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
# The consumer's kernel reads and writes its settings in a home of its own, and finds no
# "plugins" folder in its working directory.
file(MAKE_DIRECTORY ${WORK_DIR}/home)
run(${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_CONFIG_HOME=${WORK_DIR}/home/.config
    ${WORK_DIR}/build/consumer)
if(NOT output MATCHES "moduleVersion 2.3.47")
    message(FATAL_ERROR "unexpected consumer output:\n${output}")
endif()
