# Run by CPack after the install step, before it makes a package: the .deb gets Debian's place for games
# (/usr/games/emberfrost); the .tar.gz keeps bin/emberfrost.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT EXISTS "${staged}/bin/emberfrost")
    message(FATAL_ERROR "DebianLayout: ${staged}/bin/emberfrost is missing")
  endif()
  file(MAKE_DIRECTORY "${staged}/games")
  file(RENAME "${staged}/bin/emberfrost" "${staged}/games/emberfrost")
  file(GLOB left "${staged}/bin/*")
  if(NOT left)
    file(REMOVE_RECURSE "${staged}/bin")
  endif()
endif()
