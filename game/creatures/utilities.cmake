list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/register_creature_utilities.cpp
    ${CMAKE_CURRENT_LIST_DIR}/adjust_slope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/billboard_bar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/change_renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/event_methods.cpp
    ${CMAKE_CURRENT_LIST_DIR}/healing_herbs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/location_marker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/play_heal_particles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_companion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_health.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pointer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/super_attack.cpp
    ${CMAKE_CURRENT_LIST_DIR}/water_effect.cpp
)
