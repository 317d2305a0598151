list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/book_reading_script.cpp
    ${CMAKE_CURRENT_LIST_DIR}/counter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fail_level.cpp
    ${CMAKE_CURRENT_LIST_DIR}/finish.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_play_btns.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_play_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_play_references.cpp
    ${CMAKE_CURRENT_LIST_DIR}/level.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_controller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tutorial.cpp
)
