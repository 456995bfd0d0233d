# The words: one text table per language, copied as they stand into media/locale. The copy skips
# a file whose bytes have not changed, so the step returns at once when nothing was edited.

set(locale_script "${PROJECT_BINARY_DIR}/bake-locale.cmake")
file(WRITE "${locale_script}" [=[
file(GLOB files "${from}/MainLocale_*.txt")
file(MAKE_DIRECTORY "${to}")
foreach(file IN LISTS files)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${file}" "${to}"
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot copy ${file} to ${to}")
    endif()
endforeach()
]=])
add_bake_step(locale
    COMMAND ${CMAKE_COMMAND} "-Dfrom=${CMAKE_CURRENT_LIST_DIR}/locale"
            "-Dto=${RESOURCE_DIR}/media/locale" -P "${locale_script}")
