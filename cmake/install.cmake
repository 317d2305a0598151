# cmake --install <build> --prefix P puts the game in P/bin and its content in
# P/share/timberpaw, where the game finds it (apps/common/content_dir.h). The content tools are
# the source of the scenes, not part of the game, and stay behind.
install(TARGETS timberpaw timberpaw-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TP_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/timberpaw
        PATTERN tools EXCLUDE
        PATTERN __pycache__ EXCLUDE)

# The desktop: a menu entry, the icon at every size (drawn by packaging/tools/draw_icon.py),
# the AppStream metainfo and the manual page timberpaw(6).
set(TP_APP_ID org.timberpaw.game)
set(TP_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
configure_file(${TP_PACKAGING_DIR}/${TP_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${TP_APP_ID}.metainfo.xml @ONLY)
configure_file(${TP_PACKAGING_DIR}/timberpaw.6.in ${PROJECT_BINARY_DIR}/packaging/timberpaw.6 @ONLY)
install(FILES ${TP_PACKAGING_DIR}/${TP_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${TP_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/packaging/timberpaw.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 48 64 128 256 512)
    install(FILES ${TP_PACKAGING_DIR}/icons/timberpaw-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME timberpaw.png)
endforeach()
install(FILES ${TP_PACKAGING_DIR}/icons/timberpaw.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package: (cd build/release && cpack -G DEB) writes timberpaw_<version>_<arch>.deb
# holding the same files under /usr. dpkg-shlibdeps finds the libraries the programs link;
# the ones opened at run time (OpenGL and EGL through epoxy) and the font are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME timberpaw)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Timberpaw developers")
set(CPACK_PACKAGE_CONTACT "Timberpaw developers <developers@timberpaw.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D story game in which a young wolf plays ten levels")
set(CPACK_PACKAGE_DESCRIPTION
    "You are a young wolf playing through ten story levels of hunting marked animals and\n"
    "reaching places, told by story panels, with wandering and pursuing animals, super\n"
    "attacks, a level clock, companions and a tutorial.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TP_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")
include(CPack)
