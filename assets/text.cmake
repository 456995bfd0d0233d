# Texts made by programs: the forecast table that stands in for a weather service.

if(NOT TARGET wobbletrek-forecast)
    add_subdirectory("${PROJECT_SOURCE_DIR}/tools/forecast" "${PROJECT_BINARY_DIR}/tools/forecast")
endif()

# Runs the generator again only when its sources change; both presets share the table.
add_bake_step(weather
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/soundbake/bake-program"
            "${BAKE_STATE_DIR}/weather.sha256" "${RESOURCE_DIR}/media/text/weather.txt"
            "${PROJECT_SOURCE_DIR}/tools/forecast" -- $<TARGET_FILE:wobbletrek-forecast>
            "${RESOURCE_DIR}/media/text/weather.txt"
    DEPENDS wobbletrek-forecast)
