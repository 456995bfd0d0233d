# The resource folder. It lies beside the presets' build folders, which share it.

cmake_path(GET PROJECT_BINARY_DIR PARENT_PATH build_root)
set(RESOURCE_DIR "${build_root}/resources")
set(BAKE_STATE_DIR "${build_root}/bake-state")

add_custom_target(resources ALL)

# add_bake_step(<name> COMMAND <word>... [DEPENDS <target>...])
#
# Runs the command on every build. A step compares the hashes of its sources with those that it
# keeps in BAKE_STATE_DIR, so it returns at once when nothing has changed, whichever preset asks.
function(add_bake_step name)
    cmake_parse_arguments(arg "" "" "COMMAND;DEPENDS" ${ARGN})
    add_custom_target(bake-${name} COMMAND ${arg_COMMAND} VERBATIM)
    if(arg_DEPENDS)
        add_dependencies(bake-${name} ${arg_DEPENDS})
    endif()
    add_dependencies(resources bake-${name})
endfunction()
