# Install rules and packages. `cmake --install build --prefix P` writes
#   P/bin/emberfrost                                  the game (it finds its content at ../share/emberfrost)
#   P/share/emberfrost/                               the content
#   P/share/applications/org.emberfrost.Emberfrost.desktop
#   P/share/icons/hicolor/{16x16..512x512,scalable}/apps/org.emberfrost.Emberfrost.{png,svg}
#   P/share/metainfo/org.emberfrost.Emberfrost.metainfo.xml
#   P/share/doc/emberfrost/                           README, copyright, changelog
#   P/share/man/man6/emberfrost.6.gz                  the manual page
# and `cpack` (in the build folder) makes a .deb and a .tar.gz of the same files (README: Packages).
include(GNUInstallDirs)
set(EMBERFROST_APP_ID org.emberfrost.Emberfrost)
set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS emberfrost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/emberfrost)
install(FILES ${packaging}/${EMBERFROST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${EMBERFROST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${packaging}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${EMBERFROST_APP_ID}.png)
endforeach()
install(FILES ${packaging}/${EMBERFROST_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Debian wants its changelog compressed without a timestamp (gzip -n); made once per configure.
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9nc ${packaging}/changelog OUTPUT_FILE ${changelog} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/emberfrost)
execute_process(COMMAND ${GZIP} -9nc ${packaging}/emberfrost.6 OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/emberfrost.6.gz
                COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/emberfrost.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/emberfrost RENAME changelog.gz)

# --- Packages ------------------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME emberfrost)
set(CPACK_PACKAGE_VENDOR "The Emberfrost developers")
set(CPACK_PACKAGE_CONTACT "The Emberfrost developers <maintainers@users.noreply.c-seed-0a01f005.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D arena game of candles, fire and ice")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Emberfrost is a casual 3D arena game played in short levels against the clock.\n"
    "On the fire side you light every candle while the ice king freezes whoever he\n"
    "sees. On the ice side you are the king. Between levels you keep your level and\n"
    "gold, buy or unlock skins and find trails.")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
# Directories the package makes are 0755 whatever the builder's umask is.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)             # emberfrost_0.1.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links come from dpkg-shlibdeps; what it opens at run time is named here:
# the fonts the interface draws with, Mesa's GL drivers and SDL_mixer (opened by the sound backend).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(EMBERFROST_RUNTIME_PACKAGES fonts-noto-core libgl1-mesa-dri libsdl2-mixer-2.0-0)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${EMBERFROST_RUNTIME_PACKAGES}")
# Debian keeps games in /usr/games (the content stays in /usr/share/emberfrost, ../share/emberfrost from
# there too); the package moves the program there after the install step.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLayout.cmake)

set(CPACK_PACKAGE_FILE_NAME "emberfrost-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")  # the .tar.gz
include(CPack)
