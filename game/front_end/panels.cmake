list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/register_panel_utilities.cpp
    ${CMAKE_CURRENT_LIST_DIR}/smooth_follow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui_slide_in.cpp
)
