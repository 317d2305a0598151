list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/register_combat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/enemy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/enemy_health.cpp
    ${CMAKE_CURRENT_LIST_DIR}/attack_trigger_toggle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/follow_player.cpp
)
