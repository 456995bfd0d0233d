# Sounds: the catalogue's music, ambience, effects and voices, the reminder's sound, and the
# intro video with its jingle. Each step skips what has not changed since it last ran.

set(soundbake "${PROJECT_SOURCE_DIR}/tools/soundbake")

add_bake_step(sounds
    COMMAND bash "${soundbake}/bake-sounds" "${CMAKE_CURRENT_LIST_DIR}/sounds" "${RESOURCE_DIR}"
            "${BAKE_STATE_DIR}/sounds")

add_bake_step(intro-video
    COMMAND bash "${soundbake}/bake-video" "${CMAKE_CURRENT_LIST_DIR}/sounds/video" "${RESOURCE_DIR}"
            "${BAKE_STATE_DIR}/video")

# The video ends on the intro picture, which the picture bake makes: once every step of this
# folder is known, the video waits for all the others.
function(wobbletrek_video_after_pictures)
    get_property(targets DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        if(target MATCHES "^bake-" AND NOT target MATCHES "^bake-(intro-video|sounds|weather)$")
            add_dependencies(bake-intro-video ${target})
        endif()
    endforeach()
endfunction()
cmake_language(DEFER CALL wobbletrek_video_after_pictures)
