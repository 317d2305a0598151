list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/menu_buttons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/privacy_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/register_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wolf_selection.cpp
)
