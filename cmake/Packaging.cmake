# `cpack -G DEB` in a build folder makes korvane_VERSION_ARCH.deb from the install rules.
# scripts/check-package.sh builds it and checks it with lintian.
set(KORVANE_PACKAGE_MAINTAINER "The Korvane developers <korvane@users.noreply.github.com>"
    CACHE STRING "The Maintainer of the Debian package: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "The Korvane developers")
set(CPACK_PACKAGE_CONTACT "${KORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mod manager for games")
# Debian shows the description as written: lines stay under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane activates mods into a game folder, by copy or hard link, backs up\n\
every game file it replaces and records each change in an install log. It\n\
warns when mods collide, carries changes made in the game folder back into\n\
the mod, saves named groups of mods, and deactivates everything so exactly\n\
that the game folder ends as it began.")
if(KORVANE_UI)
  string(APPEND CPACK_PACKAGE_DESCRIPTION
         "\n\nThis package holds the window korvane (Qt 6) and the command line\nkorvane-cli.")
else()
  string(APPEND CPACK_PACKAGE_DESCRIPTION
         "\n\nThis package holds the command line korvane-cli; the window was left out.")
endif()
# Release builds carry debug information (RelWithDebInfo); the package does not.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
