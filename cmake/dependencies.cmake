# Every outside library comes from Debian packages; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(glm REQUIRED)
if(TP_TESTS)
    find_package(GTest REQUIRED)
endif()
if(TP_BENCH)
    find_package(benchmark REQUIRED)
endif()

# Bullet: Debian's BulletConfig.cmake is broken, pkg-config works.
pkg_check_modules(BULLET IMPORTED_TARGET bullet)

# Recast/Detour ship neither a CMake config nor a .pc file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(RECAST_LIBRARY Recast)
find_library(DETOUR_LIBRARY Detour)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd)
