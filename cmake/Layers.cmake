# Each folder of src/ is one library that can include only the layers that it names.

# add_layer(<name> [USES <layer>...] [EXCLUDE <regex>])
#
# Builds every source below the current folder. The layer's include path is a folder that holds one
# link, to the layer itself, so an include that points upwards does not compile.
function(add_layer name)
    cmake_parse_arguments(arg "" "EXCLUDE" "USES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" *.cpp)
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
    endif()

    set(window "${PROJECT_BINARY_DIR}/include/${name}")
    file(MAKE_DIRECTORY "${window}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${window}/${name}" SYMBOLIC)

    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${window}")
    target_link_libraries(${name} PUBLIC ${arg_USES})
endfunction()

# add_layer_tests(<name> USES <library>...)
#
# Builds every source below the current folder into the test program <name>-tests.
function(add_layer_tests name)
    cmake_parse_arguments(arg "" "" "USES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    add_executable(${name}-tests ${sources})
    target_include_directories(${name}-tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name}-tests PRIVATE ${arg_USES} GTest::gmock_main)
    add_dependencies(${name}-tests resources)
    gtest_discover_tests(${name}-tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         TEST_PREFIX "${name}." PROPERTIES LABELS ${name})
endfunction()
