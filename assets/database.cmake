# The shipped save: a new player's database, built from the SQL text in assets/database with the
# sqlite3 command. Run with -P, this file is the build step itself.

set(database_achievements
    untouchable adarkescape rainbreak myprecious niceandslow fastandzibbus mirage goldrush
    thesurvivor starpower nowbeatthis aroundtheworld therealzibbo almost welcometothejungle
    blinddate crystallator farfaraway unstoppable rocketman nocturnalcreature slightlymad mistic
    unappreciatedchampion starmaster juggernaut theunseen shopping empowered thebigbang medic
    iceman pyromaniac twolittlebirds theclan magnetic lifekeeper)

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
    # Expects SETTINGS (the file of the deployment's values), SQL_DIR and OUTPUT.
    include("${SETTINGS}")
    file(READ "${SQL_DIR}/schema.sql" schema)
    file(READ "${SQL_DIR}/content.sql" content)
    string(REPLACE "@OBJECT_HOST@" "${OBJECT_HOST}" content "${content}")
    foreach(identifier IN LISTS database_achievements)
        string(REPLACE "@GP_${identifier}@" "${GP_${identifier}}" content "${content}")
    endforeach()
    if(content MATCHES "@[A-Za-z_]+@")
        message(FATAL_ERROR "database: no value for ${CMAKE_MATCH_0}")
    endif()

    # Built beside the target and renamed into place, so a file cut short never ships.
    cmake_path(GET OUTPUT PARENT_PATH folder)
    file(MAKE_DIRECTORY "${folder}")
    set(partial "${OUTPUT}.partial")
    file(REMOVE "${partial}" "${partial}.sql")
    file(WRITE "${partial}.sql" "BEGIN;\n${schema}\n${content}\nCOMMIT;\nVACUUM;\n")
    execute_process(COMMAND sqlite3 -bail "${partial}" INPUT_FILE "${partial}.sql"
                    RESULT_VARIABLE failed ERROR_VARIABLE errors)
    file(REMOVE "${partial}.sql")
    if(failed)
        file(REMOVE "${partial}")
        message(FATAL_ERROR "database: sqlite3 failed: ${errors}")
    endif()
    file(RENAME "${partial}" "${OUTPUT}")
    return()
endif()

find_program(SQLITE3_COMMAND sqlite3 REQUIRED)

set(WOBBLETREK_OBJECT_HOST "wobbletrek.example" CACHE STRING
    "Host of the social-network object addresses in the save")
set(WOBBLETREK_LEGACY_OBJECT_HOST "old.wobbletrek.example" CACHE STRING
    "Host of the object addresses that saves before 1.2.0 hold")
set(database_settings "set(OBJECT_HOST \"${WOBBLETREK_OBJECT_HOST}\")\n")
string(APPEND database_settings "set(LEGACY_OBJECT_HOST \"${WOBBLETREK_LEGACY_OBJECT_HOST}\")\n")
foreach(identifier IN LISTS database_achievements)
    # Stand-ins until the deployment names its own: 18 characters, fixed by the identifier.
    string(SHA256 digest "wobbletrek achievement ${identifier}")
    string(SUBSTRING "${digest}" 0 16 digest)
    string(TOUPPER "WT${digest}" generated)
    set(WOBBLETREK_GOOGLEPLAY_${identifier} "${generated}" CACHE STRING
        "Id of the achievement ${identifier} on Google Play game services")
    string(APPEND database_settings
           "set(GP_${identifier} \"${WOBBLETREK_GOOGLEPLAY_${identifier}}\")\n")
endforeach()
set(database_settings_file "${PROJECT_BINARY_DIR}/database/settings.cmake")
file(CONFIGURE OUTPUT "${database_settings_file}" CONTENT "${database_settings}" @ONLY)

set(database_output "${RESOURCE_DIR}/app/database/db.sqlite")
add_custom_command(
    OUTPUT "${database_output}"
    COMMAND "${CMAKE_COMMAND}" -DSETTINGS=${database_settings_file}
            -DSQL_DIR=${CMAKE_CURRENT_LIST_DIR}/database -DOUTPUT=${database_output}
            -P "${CMAKE_CURRENT_LIST_FILE}"
    DEPENDS "${CMAKE_CURRENT_LIST_FILE}" "${CMAKE_CURRENT_LIST_DIR}/database/schema.sql"
            "${CMAKE_CURRENT_LIST_DIR}/database/content.sql" "${database_settings_file}"
    COMMENT "Building the shipped save"
    VERBATIM)
add_custom_target(bake-database DEPENDS "${database_output}")
add_dependencies(resources bake-database)
