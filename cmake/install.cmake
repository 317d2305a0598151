# cmake --install <build> --prefix P puts the game in P/bin and its content in
# P/share/timberpaw, where the game finds it (apps/common/content_dir.h). The content tools are
# the source of the scenes, not part of the game, and stay behind.
install(TARGETS timberpaw timberpaw-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TP_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/timberpaw
        PATTERN tools EXCLUDE
        PATTERN __pycache__ EXCLUDE)
