tp_add_bench(sound_synth_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_synth_bench.cpp
    LIBS tp_openal_audio nlohmann_json::nlohmann_json)
