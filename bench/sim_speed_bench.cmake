# Headless simulation speed of each level: the real gameplay scene played by the autoplay.
tp_add_bench(sim_speed_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_speed_bench.cpp
    LIBS tp_autoplay tp_app_common tp_game tp_bullet_physics tp_detour_navigation tp_null_audio
         tp_sqlite_store tp_engine)
