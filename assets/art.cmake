# The pictures: single images and sprite sheets, baked from assets/images and assets/sprites.
if(TARGET bake)
    add_bake_step(art
                  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                          $<TARGET_FILE:bake> --quiet --assets ${CMAKE_CURRENT_SOURCE_DIR}
                          --out ${RESOURCE_DIR} --state ${BAKE_STATE_DIR}
                  DEPENDS bake)
endif()
