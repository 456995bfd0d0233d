# What the desktop shows of the game: its icon in every size of the icon theme, and the drawing it
# is made from for the sizes between.
if(TARGET icons)
    set(icon_sizes 16 22 24 32 48 64 128 256 512)
    set(icon_dir "${PROJECT_BINARY_DIR}/desktop/icons/hicolor")
    set(icon_files "")
    foreach(size IN LISTS icon_sizes)
        list(APPEND icon_files "${icon_dir}/${size}x${size}/apps/wobbletrek.png")
    endforeach()
    add_custom_command(OUTPUT ${icon_files}
                       COMMAND $<TARGET_FILE:icons> "${CMAKE_CURRENT_LIST_DIR}/images/Icon.svg"
                               "${icon_dir}" ${icon_sizes}
                       DEPENDS icons "${CMAKE_CURRENT_LIST_DIR}/images/Icon.svg" VERBATIM)
    add_custom_target(desktop-icons ALL DEPENDS ${icon_files})
    install(DIRECTORY "${icon_dir}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
endif()
install(FILES "${CMAKE_CURRENT_LIST_DIR}/images/Icon.svg" RENAME wobbletrek.svg
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
# The software centre's pictures are docs/images as the packager publishes them: the description
# names them only when it is told where they are, for an address made up here would lead nowhere.
set(WOBBLETREK_SCREENSHOTS_URL "" CACHE STRING
    "Where docs/images is published, such as https://example.org/images (no screenshots if empty)")
set(screenshots "")
if(WOBBLETREK_SCREENSHOTS_URL)
    set(screenshots "  <screenshots>\n")
    foreach(shot IN ITEMS "title|The title page" "run|A run in flight" "levels|The level carousel"
                          "store|The store, open on the pilots")
        string(REPLACE "|" ";" shot "${shot}")
        list(GET shot 0 name)
        list(GET shot 1 caption)
        if(name STREQUAL "title")
            string(APPEND screenshots "    <screenshot type=\"default\">\n")
        else()
            string(APPEND screenshots "    <screenshot>\n")
        endif()
        string(APPEND screenshots "      <caption>${caption}</caption>\n"
               "      <image type=\"source\" width=\"1280\" height=\"720\">"
               "${WOBBLETREK_SCREENSHOTS_URL}/${name}.png</image>\n    </screenshot>\n")
    endforeach()
    string(APPEND screenshots "  </screenshots>\n")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/desktop/org.wobbletrek.Wobbletrek.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/desktop/org.wobbletrek.Wobbletrek.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/desktop/org.wobbletrek.Wobbletrek.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/desktop/wobbletrek.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
