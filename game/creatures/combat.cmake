list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/register_combat.cpp
)
