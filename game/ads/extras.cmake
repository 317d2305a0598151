list(APPEND TP_GAME_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ad_event_pump.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ad_request.cpp
    ${CMAKE_CURRENT_LIST_DIR}/banner_native_ads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rewarded_video.cpp
)
