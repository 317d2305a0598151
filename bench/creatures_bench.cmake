# Many walking animals on hilly terrain: the game's wanderers and pursuers with their character
# movers, clip players and navigation agents, and the physics alone.
tp_add_bench(creatures_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/creatures_bench.cpp
    LIBS tp_game tp_detour_navigation tp_bullet_physics tp_engine)
