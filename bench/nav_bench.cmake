tp_add_bench(nav_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/nav_bench.cpp LIBS tp_detour_navigation tp_engine)
