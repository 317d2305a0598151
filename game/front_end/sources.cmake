list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bgm_loop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/level_selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/load_screen.cpp
)
